// One listing of the sample table on the in-memory platform, inside a
// function of its own, so that callgrind can count the instructions of that
// run alone:
//
//   valgrind --tool=callgrind --toggle-collect=korvide_bench_one_listing korvide_listing_count
//
// The count does not depend on the machine's load, so a change of it is a
// change of the program.
#include <cstdio>

#include "memory_listing.h"

extern "C" __attribute__((noinline)) int korvide_bench_one_listing(
    korvide::bench::MemoryListing* listing) {
  return listing->run();
}

int main() {
  korvide::bench::MemoryListing listing(KORVIDE_SAMPLE_DIR);
  const int code = korvide_bench_one_listing(&listing);
  std::printf("exit code %d, %zu bytes listed\n", code, listing.listing().size());
  return code;
}

// One listing of the bench's table of 2,046 fields with its 300 tags
// (`korvide WIDE /nWTAGS?.CDX`) on the in-memory platform, inside a
// function of its own, so that callgrind can count the instructions of that
// run alone:
//
//   valgrind --tool=callgrind --toggle-collect=korvide_bench_one_listing korvide_wide_count
//
// Where the sample's count shows the cost of one small listing, this one
// shows what grows with the fields and the tags: a search of every field
// per key word or per page shows here many times over.
#include <cstdio>
#include <string>
#include <vector>

#include "run/program.h"
#include "support/memory_platform.h"
#include "wide_tables.h"

namespace {

const std::vector<std::string> kWords = {"WIDE", "/nWTAGS?.CDX"};

}  // namespace

extern "C" __attribute__((noinline)) int korvide_bench_one_listing(
    korvide::testing::MemoryPlatform* platform) {
  return korvide::run::run_program(kWords, platform->platform());
}

int main() {
  korvide::testing::MemoryPlatform platform;
  const korvide::bench::WideTable wide = korvide::bench::wide_table();
  platform.files.put("WIDE.DBF", wide.dbf);
  for (std::size_t i = 0; i < wide.indexes.size(); ++i)
    platform.files.put("WTAGS" + std::to_string(i + 1) + ".CDX", wide.indexes[i].bytes);
  // Twice first, so that a list file and its backup exist as in every
  // later run; what those runs recorded is dropped.
  for (int i = 0; i < 2; ++i) {
    if (korvide::run::run_program(kWords, platform.platform()) != 0) return 1;
    platform.calls.clear_events();
    platform.console.bytes.clear();
    platform.printer.bytes.clear();
  }
  const int code = korvide_bench_one_listing(&platform);
  std::printf("exit code %d, %zu bytes listed\n", code,
              platform.files.contents("WIDE.STR").value_or(std::string()).size());
  return code;
}

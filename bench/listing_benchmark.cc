// Google Benchmark of the sample table's listing on the in-memory platform:
// the program's own work, without process start or system calls.
#include <benchmark/benchmark.h>

#include "memory_listing.h"

namespace {

void BM_SampleListing(benchmark::State& state) {
  korvide::bench::MemoryListing listing(KORVIDE_SAMPLE_DIR);
  for (auto _ : state) {
    benchmark::DoNotOptimize(listing.run());
  }
  state.counters["listing_bytes"] = static_cast<double>(listing.listing().size());
}
BENCHMARK(BM_SampleListing);

}  // namespace

BENCHMARK_MAIN();

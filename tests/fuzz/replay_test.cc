// Every fuzz target over its seed corpus and over the inputs saved under
// tests/fuzz/regressions/<target>/ (each named after the fault it found),
// through the same entry functions the libFuzzer programs call. A body
// aborts on a broken property, which fails the test that ran it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "fuzz/seeds.h"
#include "fuzz/targets.h"
#include "support/paths.h"

namespace korvide::fuzz {
namespace {

namespace fs = std::filesystem;

fs::path regressions() {
  return fs::path(testing::source_dir()) / "tests" / "fuzz" / "regressions";
}

std::vector<fs::path> regression_inputs(std::string_view target) {
  std::vector<fs::path> out;
  const fs::path dir = regressions() / target;
  if (!fs::is_directory(dir)) return out;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
      out.push_back(entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

class FuzzReplay : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, SeedsKeepEveryProperty) {
  const std::vector<Seed> seeds = seeds_for(GetParam().name);
  // Built fixtures alone give several seeds; real files add more.
  EXPECT_GE(seeds.size(), 4u);
  std::set<std::string> names;
  for (const Seed& seed : seeds) {
    SCOPED_TRACE(seed.name);
    EXPECT_TRUE(names.insert(seed.name).second) << "two seeds share a name";
    GetParam().entry(reinterpret_cast<const std::uint8_t*>(seed.bytes.data()), seed.bytes.size());
  }
}

TEST_P(FuzzReplay, RegressionInputsKeepEveryProperty) {
  for (const fs::path& path : regression_inputs(GetParam().name)) {
    SCOPED_TRACE(path.filename().string());
    const std::string bytes = testing::read_host_file(path.string());
    GetParam().entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay,
                         ::testing::ValuesIn(targets().begin(), targets().end()),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole-run seeds reach every check of their target, in both modes:
// framed listings or whole documents, runs that end without one, a Quit part
// way through, and both ends of a full disk.
TEST(FuzzRunSeeds, ReachEveryCheck) {
  struct Mode {
    std::string_view target;
    int (*entry)(const std::uint8_t*, std::size_t);
    std::size_t RunCounts::*complete;  // whole listings or documents checked
  };
  const Mode modes[] = {{"run", fuzz_run, &RunCounts::framed_listings},
                        {"run_json", fuzz_run_json, &RunCounts::documents}};
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.target);
    const RunCounts before = run_counts();
    for (const Seed& seed : seeds_for(mode.target)) {
      mode.entry(reinterpret_cast<const std::uint8_t*>(seed.bytes.data()), seed.bytes.size());
    }
    const RunCounts& after = run_counts();
    EXPECT_GE(after.*mode.complete - before.*mode.complete, 10u);
    EXPECT_GE(after.no_listing - before.no_listing, 1u);
    EXPECT_GE(after.quit_while_listing - before.quit_while_listing, 1u);
    EXPECT_GE(after.full_disk_quit - before.full_disk_quit, 1u);
    EXPECT_GE(after.full_disk_retry - before.full_disk_retry, 1u);
  }
}

// A regression directory whose name matches no target would never be replayed.
TEST(FuzzRegressions, EveryDirectoryBelongsToATarget) {
  std::set<std::string> known;
  for (const Target& t : targets()) known.insert(std::string(t.name));
  ASSERT_TRUE(fs::is_directory(regressions()));
  for (const auto& entry : fs::directory_iterator(regressions())) {
    if (!entry.is_directory()) continue;
    EXPECT_TRUE(known.count(entry.path().filename().string())) << entry.path();
  }
}

// libFuzzer keeps an input only when the process dies on it.
TEST(FuzzBodies, ABrokenPropertyEndsTheProcessWithItsName) {
  EXPECT_DEATH(fuzz_failure("on purpose"), "fuzz property broken: on purpose");
}

}  // namespace
}  // namespace korvide::fuzz

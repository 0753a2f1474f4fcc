// The sample's listing on the real system, watched by strace once its list
// file and backup exist: what the run already knows it does not ask the
// system again, and what safety needs it still asks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "reliability/host_fixtures.h"
#include "support/paths.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace korvide::testing::reliability {
namespace {

std::string find_strace() {
  for (const char* path : {"/usr/bin/strace", "/bin/strace"}) {
    if (::access(path, X_OK) == 0) return path;
  }
  return "";
}

// The calls of one traced run, one a line, without the process number.
std::vector<std::string> traced_calls(const std::string& strace, const std::string& dir,
                                      const std::vector<std::string>& words) {
  TempDir logs;  // apart, so that the log is no new file beside the table
  const std::string log = logs.path() + "/calls";
  BinaryRequest request = korvide_request(dir, {});
  // Under the sanitizers the leak check cannot run beneath a tracer.
  request.extra_env.push_back("ASAN_OPTIONS=detect_leaks=0");
  request.program = strace;
  request.args = {"-f", "-qq", "-y", "-e", "signal=none", "-o", log, korvide_binary()};
  request.args.insert(request.args.end(), words.begin(), words.end());
  const BinaryRun run = run_binary(request);
  std::ifstream in(log);
  std::vector<std::string> calls;
  for (std::string line; std::getline(in, line);) {
    calls.push_back(std::regex_replace(line, std::regex(R"(^\d+ +)"), ""));
  }
  if (run.exit_code != 0 && calls.empty()) return {};
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return calls;
}

std::size_t count_matching(const std::vector<std::string>& calls, const std::string& pattern) {
  const std::regex re(pattern);
  return static_cast<std::size_t>(std::count_if(
      calls.begin(), calls.end(), [&](const auto& c) { return std::regex_search(c, re); }));
}

// The calls made on the descriptors of one file (strace -y names each by
// its file), by their names; `leaf` is a pattern.
std::vector<std::string> on_file(const std::vector<std::string>& calls, const std::string& leaf) {
  std::vector<std::string> out;
  const std::regex named(R"(^\w+\(\d+<[^>]*/)" + leaf + ">");
  for (const std::string& call : calls) {
    if (std::regex_search(call, named)) out.push_back(call.substr(0, call.find('(')));
  }
  return out;
}

TEST(PosixSystemCalls, TheSampleListingAsksNothingItAlreadyKnows) {
  const std::string strace = find_strace();
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  for (const char* file : {"CUSTOMER.DBF", "CUSTOMER.CDX"}) {
    std::filesystem::copy_file(source_dir() + "/examples/" + file, dir / file);
  }
  // The list file, then its backup: the run below is the steady state.
  for (int i = 0; i < 2; ++i)
    ASSERT_EQ(run_binary(korvide_request(dir.path(), {"CUSTOMER"})).exit_code, 0);
  const std::string listing = dir.read("CUSTOMER.STR");

  const std::vector<std::string> calls = traced_calls(strace, dir.path(), {"CUSTOMER"});
  if (calls.empty()) GTEST_SKIP() << "strace cannot trace here";
  std::string all;
  for (const std::string& call : calls) all += call + "\n";
  SCOPED_TRACE(all);

  // The same listing, put in place with the earlier one as its backup.
  EXPECT_EQ(dir.read("CUSTOMER.STR"), listing);
  EXPECT_EQ(dir.read("CUSTOMER.Bak"), listing);

  // The standard streams are asked whether they are open in one call.
  EXPECT_EQ(count_matching(calls, R"(^fcntl\([012][<,])"), 0u);
  EXPECT_EQ(count_matching(calls, R"(^(newfstatat|fstat)\(1[<,])"), 1u);
  // The table by name: the word's test, and the page's size and date.
  EXPECT_EQ(
      count_matching(calls, R"(^(newfstatat|stat|statx)\(AT_FDCWD(<[^>]*>)?, "CUSTOMER\.DBF")"),
      2u);
  // The index search wants names only, which the folder read gave.
  EXPECT_EQ(
      count_matching(calls, R"(^(newfstatat|stat|statx)\(AT_FDCWD(<[^>]*>)?, "CUSTOMER\.CDX")"),
      0u);
  // The folder is read once, and not asked anything else.
  const std::string folder = "\\d+<" +
                             std::regex_replace(std::filesystem::canonical(dir.path()).string(),
                                                std::regex(R"([.+])"), R"(\$&)") +
                             ">";
  EXPECT_EQ(count_matching(calls, "^getdents64\\(" + folder), 2u);
  EXPECT_EQ(count_matching(calls, "^(newfstatat|fstat)\\(" + folder), 0u);
  // No name the folder does not hold is opened or looked at.
  EXPECT_EQ(count_matching(calls, R"("CUSTOMER\.MDX")"), 0u);

  // Each input: opened, locked, asked its length once, read; the table's
  // header is read once.
  for (const char* input : {R"(CUSTOMER\.DBF)", R"(CUSTOMER\.CDX)", R"(CUSTOMER\.Bak)"}) {
    SCOPED_TRACE(input);
    const std::vector<std::string> made = on_file(calls, input);
    ASSERT_GE(made.size(), 3u);
    EXPECT_EQ(made[0], "flock");
    EXPECT_TRUE(made[1] == "fstat" || made[1] == "newfstatat") << made[1];
    EXPECT_EQ(made[2], "pread64");
  }
  EXPECT_EQ(count_matching(calls, R"(^pread64\(\d+<[^>]*/CUSTOMER\.DBF>, .*, 0\) = )"), 1u);

  // Nothing is cut: the listing goes to a new file.
  EXPECT_EQ(count_matching(calls, R"(^f?truncate)"), 0u);

  // No lookup before the table's open formats a date: the local time zone
  // is first wanted by the page.
  const auto first = [&](const std::string& pattern) {
    const std::regex re(pattern);
    return std::find_if(calls.begin(), calls.end(),
                        [&](const std::string& c) { return std::regex_search(c, re); });
  };
  const auto table_opened = first(R"(^openat\(.*"CUSTOMER\.DBF", O_RDONLY)");
  ASSERT_NE(table_opened, calls.end());
  EXPECT_EQ(std::find_if(calls.begin(), table_opened,
                         [](const std::string& c) {
                           return c.find("zoneinfo") != std::string::npos ||
                                  c.find("localtime") != std::string::npos;
                         }),
            table_opened);

  // The backup: looked at before the listing and again before it is
  // replaced (another program may have changed it meanwhile); once its only
  // spelling is erased, the rename that never replaces does the rest.
  const auto erased = first(R"(^unlink(at)?\(.*"CUSTOMER\.Bak")");
  const auto renamed =
      first(R"(^renameat2\(.*"CUSTOMER\.STR", .*"CUSTOMER\.Bak", RENAME_NOREPLACE)");
  ASSERT_NE(erased, calls.end());
  ASSERT_NE(renamed, calls.end());
  EXPECT_EQ(std::next(erased), renamed);
  EXPECT_EQ(
      count_matching(calls,
                     R"(^newfstatat\(AT_FDCWD(<[^>]*>)?, "CUSTOMER\.Bak", .*AT_SYMLINK_NOFOLLOW)"),
      2u);
  EXPECT_EQ(
      count_matching(calls,
                     R"(^newfstatat\(AT_FDCWD(<[^>]*>)?, "CUSTOMER\.STR", .*AT_SYMLINK_NOFOLLOW)"),
      2u);
}

}  // namespace
}  // namespace korvide::testing::reliability

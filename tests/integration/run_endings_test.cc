// How a run of the built program ends when it cannot list: a missing table,
// a table another program holds, a list file that cannot be made. In each
// case an earlier listing has already been kept under its backup name, and
// no new list file is written where the listing never started.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "integration/program_world.h"
#include "support/dbf_builder.h"
#include "support/earlier_output.h"
#include "support/lock_holder.h"
#include "support/ntx_builder.h"
#include "support/temp_dir.h"

namespace korvide::testing::integration {
namespace {

using Files = std::map<std::string, std::string>;

void put(const TempDir& dir, const Files& files) {
  for (const auto& [name, bytes] : files) dir.write(name, bytes);
}

// Every file of the directory with its bytes.
Files contents(const TempDir& dir) {
  Files out;
  for (const std::string& name : dir.names()) out[name] = dir.read(name);
  return out;
}

std::string message(const std::string& text) { return "\r\n\r\n" + text + "\r\n"; }

std::string small_table() { return DbfBuilder().field("NAME", 'C', 10).records(2).bytes(); }

// A table that is not there changes no file: the earlier listing keeps its
// name, and its backup stays as it was.
TEST(RunEndings, MissingTableChangesNoFile) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    Files before;
    Files after;
    std::string err;
  };
  const Case cases[] = {
      {"the default list file stays",
       {"NOPE"},
       {{"NOPE.STR", "the old listing"}},
       {{"NOPE.STR", "the old listing"}},
       message("ERROR: Unable to locate file NOPE.DBF")},
      {"so does its backup",
       {"nope.dbf"},
       {{"nope.STR", "the old listing"},
        {"nope.Bak", testing::earlier_listing("an older listing")}},
       {{"nope.STR", "the old listing"},
        {"nope.Bak", testing::earlier_listing("an older listing")}},
       message("ERROR: Unable to locate file NOPE.DBF")},
      {"a list file named with /o stays",
       {"NOPE", "/oREPORT"},
       {{"REPORT", "unrelated"}, {"REPORT.PRN", "the old listing"}, {"NOPE.STR", "not this run's"}},
       {{"REPORT", "unrelated"}, {"REPORT.PRN", "the old listing"}, {"NOPE.STR", "not this run's"}},
       message("ERROR: Unable to locate file NOPE.DBF")},
      {"a table of another name is not looked at",
       {"NOPE"},
       {{"NOPE.STR", "old"}, {"NOPE.CDX", "index"}, {"NOPES.DBF", small_table()}},
       {{"NOPE.STR", "old"}, {"NOPE.CDX", "index"}, {"NOPES.DBF", small_table()}},
       message("ERROR: Unable to locate file NOPE.DBF")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    put(dir, c.before);
    const BinaryRun run = korvide_in(dir, c.args);
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(contents(dir), c.after);
  }
}

TEST(RunEndings, TableHeldByAnotherProgram) {
  for (const char* word : {"CUST", "cust.dbf"}) {
    SCOPED_TRACE(word);
    TempDir dir;
    const std::string table = small_table();
    put(dir, {{"CUST.DBF", table},
              {"CUST.NTX", NtxBuilder().key("NAME").build()},
              {"CUST.STR", "the old listing"}});
    ExclusiveLockHolder holder(dir.path() + "/CUST.DBF");
    ASSERT_TRUE(holder.holding());

    const BinaryRun run = korvide_in(dir, {word});
    EXPECT_EQ(run.exit_code, 4);
    EXPECT_EQ(run.err, message("ERROR: Unable to open the file CUST.DBF"));
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"CUST.DBF", "CUST.NTX", "CUST.STR"}));
    EXPECT_EQ(dir.read("CUST.STR"), "the old listing");
    EXPECT_TRUE(dir.read("CUST.DBF") == table);
  }
}

// The directory of the list file is missing: DOS error 3, path not found.
constexpr const char* kCreateQuestion =
    "\r\nError TERM/2014  Create error: NOSUCH/OUT.TXT\r\n(DOS Error 3)\r\nQuit, Retry, Default? ";

TEST(RunEndings, ListFileThatCannotBeCreated) {
  const std::string listing = listing_bytes({cases::worked_example_page()});
  {
    SCOPED_TRACE("Default: the listing goes to the standard printer device");
    TempDir dir;
    put_worked_example_table(dir);
    const BinaryRun run = korvide_in(dir, {"CUSTOMER", "/oNOSUCH/OUT.TXT"}, "d\n");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, kCreateQuestion + kRunEndsTheLine);
    EXPECT_TRUE(run.out == listing) << first_difference(listing, run.out);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"CUSTOMER.CDX", "CUSTOMER.DBF"}));
  }
  {
    SCOPED_TRACE("an answer not offered asks again; Retry fails the same way; Quit ends the run");
    TempDir dir;
    put_worked_example_table(dir);
    const BinaryRun run = korvide_in(dir, {"CUSTOMER", "/oNOSUCH/OUT.TXT"}, "x\nR\nq\n");
    EXPECT_EQ(run.exit_code, 1);
    const std::string asked_again = "\r\nQuit, Retry, Default? ";
    const std::string expected_start = std::string(kCreateQuestion) + asked_again + kCreateQuestion;
    EXPECT_EQ(run.err.substr(0, expected_start.size()), expected_start);
    const std::string trace = run.err.substr(std::min(expected_start.size(), run.err.size()));
    EXPECT_EQ(
        trace.rfind(
            "\r\nError TERM/2014  Create error: NOSUCH/OUT.TXT (DOS Error 3) \r\nCalled from ", 0),
        0u)
        << trace;
    EXPECT_NE(trace.find("Called from MAIN("), std::string::npos) << trace;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"CUSTOMER.CDX", "CUSTOMER.DBF"}));
  }
  {
    SCOPED_TRACE("no input at all counts as Quit");
    TempDir dir;
    put_worked_example_table(dir);
    const BinaryRun run = korvide_in(dir, {"CUSTOMER", "/oNOSUCH/OUT.TXT"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err.rfind(kCreateQuestion, 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// A list file that stops taking bytes part way (here the file-size limit
// of the process, SIGXFSZ left as it comes): the print error offers Quit
// and Retry; a Retry that fails again asks again, and Quit removes the new
// listing and leaves the earlier one where it was.
TEST(RunEndings, ListFileThatStopsTakingBytes) {
  TempDir dir;
  put_worked_example_table(dir);
  dir.write("CUSTOMER.STR", "the old listing");
  BinaryRequest request;
  request.program = "/bin/sh";
  // Two blocks of the shell's unit; the signal ignored so that the write
  // fails with an error instead of ending the process.
  request.args = {"-c", "ulimit -f 2 && exec \"$0\" CUSTOMER", korvide_binary()};
  request.input = "r\nq\n";
  request.working_dir = dir.path();
  request.extra_env = {"TZ=UTC0"};
  const BinaryRun run = run_binary(request);
  EXPECT_EQ(run.exit_code, 1);
  // The file-size limit is a full disk to the user.
  const std::string question = "\r\nError TERM/0  Print error\r\n(DOS Error 39)\r\nQuit, Retry? ";
  ASSERT_EQ(
      run.err.rfind(
          question + question + "\r\nError TERM/0  Print error (DOS Error 39) \r\nCalled from ", 0),
      0u)
      << run.err;
  EXPECT_NE(run.err.find("\r\nCalled from LIST_DBF("), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\r\nCalled from MAIN("), std::string::npos) << run.err;

  EXPECT_EQ(dir.names(),
            (std::vector<std::string>{"CUSTOMER.CDX", "CUSTOMER.DBF", "CUSTOMER.STR"}));
  EXPECT_EQ(dir.read("CUSTOMER.STR"), "the old listing");
  // Freed, the next run makes the backup of the listing from before.
  const BinaryRun again = korvide_in(dir, {"CUSTOMER"});
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(dir.read("CUSTOMER.Bak"), "the old listing");
  const std::string listing = listing_bytes({cases::worked_example_page()});
  EXPECT_TRUE(dir.read("CUSTOMER.STR") == listing);
}

// Where the run stops before the listing, a list file given with /o is
// neither made nor emptied nor moved.
TEST(RunEndings, NoListFileIsMadeWhenTheRunStopsBeforeTheListing) {
  TempDir dir;
  put(dir, {{"OUT.TXT", "the old listing"}});
  const BinaryRun run = korvide_in(dir, {"NOPE", "/oOUT.TXT"});
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(contents(dir), (Files{{"OUT.TXT", "the old listing"}}));
}

}  // namespace
}  // namespace korvide::testing::integration

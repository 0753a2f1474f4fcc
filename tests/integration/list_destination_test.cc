// Where the built program's listing goes and what it keeps: the list-file
// name resolved once for both the backup and the print device, so the file
// backed up is the file then written; device names go to standard output
// and back nothing up; a third run replaces the older backup.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "integration/program_world.h"

namespace korvide::testing::integration {
namespace {

TEST(ListFileRun, TheFileBackedUpIsTheFileWritten) {
  const std::string listing = listing_bytes({cases::worked_example_page()});
  using Files = std::map<std::string, std::optional<std::string>>;  // no value: must not be there
  struct Case {
    const char* option;
    Files before;
    Files after;  // the listing is marked "<listing>"
    bool on_stdout;
  };
  const Case cases[] = {
      {"/oREPORT",
       {{"REPORT", "mine"}, {"REPORT.PRN", "old"}},
       {{"REPORT", "mine"}, {"REPORT.PRN", "<listing>"}, {"REPORT.Bak", "old"}},
       false},
      // Names are used whole: a long extension is the user's own.
      {"/oREPORT.LISTING",
       {{"REPORT.LIS", "mine"}, {"REPORT.LISTING", "old"}},
       {{"REPORT.LIS", "mine"}, {"REPORT.Bak", "old"}, {"REPORT.LISTING", "<listing>"}},
       false},
      {"/oA.B.C",
       {{"A.B.C", "old"}, {"A.Bak", "mine"}},
       {{"A.B.C", "<listing>"}, {"A.B.Bak", "old"}, {"A.Bak", "mine"}},
       false},
      {"/oDATA.OLD/CUST.STR",
       {{"DATA.OLD/CUST.STR", "old"}, {"DATA.Bak", "unrelated"}},
       {{"DATA.OLD/CUST.STR", "<listing>"},
        {"DATA.OLD/CUST.Bak", "old"},
        {"DATA.Bak", "unrelated"}},
       false},
      {"/oLPT", {{"LPT.PRN", "old"}}, {{"LPT.PRN", "<listing>"}, {"LPT.Bak", "old"}}, false},
      // Devices in any letter case, with any extension: standard output.
      {"/oprn.lst", {{"prn.lst", "keep"}}, {{"prn.lst", "keep"}, {"prn.Bak", std::nullopt}}, true},
      {"/oLpt1", {{"Lpt1.PRN", "keep"}}, {{"Lpt1.PRN", "keep"}, {"Lpt1.Bak", std::nullopt}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    TempDir dir;
    put_worked_example_table(dir);
    for (const auto& [name, bytes] : c.before) dir.write(name, *bytes);
    const BinaryRun run = korvide_in(dir, {"CUSTOMER", c.option});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    if (c.on_stdout) {
      EXPECT_TRUE(run.out == listing) << first_difference(listing, run.out);
    } else {
      EXPECT_EQ(run.out, "");
    }
    for (const auto& [name, bytes] : c.after) {
      if (!bytes) {
        EXPECT_FALSE(dir.exists(name)) << name;
        continue;
      }
      ASSERT_TRUE(dir.exists(name)) << name;
      const std::string actual = dir.read(name);
      if (*bytes == "<listing>") {
        EXPECT_TRUE(actual == listing) << name << ": " << first_difference(listing, actual);
      } else {
        EXPECT_EQ(actual, *bytes) << name;
      }
    }
    EXPECT_FALSE(dir.exists("CUSTOMER.STR"));
  }
}

TEST(ListFileRun, ThirdRunReplacesTheOlderBackup) {
  TempDir dir;
  put_worked_example_table(dir);
  std::vector<std::string> listings;
  for (int run = 0; run < 3; ++run) {
    set_file_time(dir, "CUSTOMER.DBF", 1996, 3, 15 + run, 14, 5);
    const BinaryRun result = korvide_in(dir, {"CUSTOMER"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    listings.push_back(dir.read("CUSTOMER.STR"));
  }
  EXPECT_NE(listings[1], listings[2]);
  EXPECT_NE(listings[2].find("Sunday, March 17, 1996"), std::string::npos);
  EXPECT_TRUE(dir.read("CUSTOMER.Bak") == listings[1]);
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"CUSTOMER.Bak", "CUSTOMER.CDX", "CUSTOMER.DBF",
                                                   "CUSTOMER.STR"}));
}

}  // namespace
}  // namespace korvide::testing::integration

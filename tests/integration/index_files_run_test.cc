// Index files that cannot be attached, in runs of the built program on
// copies of real tables: one held by another program is left out without a
// word; a damaged one is put to the user, and Default lists the table
// without it while Quit ends the run before any list file is made.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "integration/program_world.h"
#include "support/cdx_builder.h"
#include "support/dbf_builder.h"
#include "support/lock_holder.h"
#include "support/table_findings.h"
#include "support/temp_dir.h"

namespace korvide::testing::integration {
namespace {

const char* kSpeedDemo = "codebase/CodeBaseServer2020/development/SpeedDemo";

const std::vector<std::string> kCharTags = {
    "║   LOCTAG        Location                                                     ║",
    "║   COLTAG        Colour                                                       ║",
};

TEST(IndexFilesRun, IndexHeldByAnotherProgramIsLeftOutWithANotice) {
  TempDir dir;
  copy_real(dir, kSpeedDemo, {"CB6DEMO.DBF", "CHARTAGS.CDX", "NUMTAGS.CDX"});
  ExclusiveLockHolder holder(dir.path() + "/NUMTAGS.CDX");
  ASSERT_TRUE(holder.holding());
  const BinaryRun run = korvide_in(dir, {"CB6DEMO", "/n*.CDX"});
  holder.let_go();
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "\r\nNOTE: NUMTAGS.CDX is held by another program; its orders are not listed" +
                         kRunEndsTheLine);
  ASSERT_TRUE(dir.exists("CB6DEMO.STR"));
  EXPECT_EQ(index_rows(dir.read("CB6DEMO.STR")), kCharTags);
}

// A structural CDX with more tags than the first page can hold, under a
// tag directory of several levels, created in the reverse of name order:
// the index page lists them in creation order.
TEST(IndexFilesRun, ManyTagsOverAMultiLevelDirectoryListInCreationOrder) {
  TempDir dir;
  dir.write("WIDE.DBF", DbfBuilder().field("NAME", 'C', 10).records(1).bytes());
  CdxBuilder cdx;
  std::vector<std::string> expected;
  for (int i = 60; i >= 1; --i) {
    char name[8], key[16];
    std::snprintf(name, sizeof name, "T%02d", i);
    std::snprintf(key, sizeof key, "upper(k%02d)", i);
    cdx.tag(name, key);
    std::string row =
        std::string("   ") + name + std::string(14 - 3, ' ') + "Upper(K" + (name + 1) + ")";
    expected.push_back("║" + row + std::string(78 - row.size(), ' ') + "║");
  }
  const CdxFile built = cdx.directory_shape({4, 3}).build_file();
  ASSERT_GE(built.directory.levels.size(), 3u);
  dir.write("WIDE.CDX", built.bytes);

  const BinaryRun run = korvide_in(dir, {"WIDE"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Its keys name fields it lacks: only the findings say so.
  EXPECT_EQ(testing::without_table_findings(run.err), "");
  const std::string list = dir.read("WIDE.STR");
  // Page 1 holds the field and no index section; page 2 the orders.
  const std::size_t page_two = list.find("\f\r");
  ASSERT_NE(page_two, std::string::npos);
  EXPECT_EQ(index_rows(list.substr(0, page_two)), std::vector<std::string>{});
  EXPECT_EQ(index_rows(list.substr(page_two)), expected);
}

// NUMTAGS.CDX cut short inside its tag directory.
void put_damaged_search(const TempDir& dir) {
  copy_real(dir, kSpeedDemo, {"CB6DEMO.DBF", "CHARTAGS.CDX"});
  dir.write("NUMTAGS.CDX",
            read_host_file(realworld(std::string(kSpeedDemo) + "/NUMTAGS.CDX")).substr(0, 700));
  dir.write("CB6DEMO.STR", "the old listing");
}

const std::string kQuestion =
    "\r\nError DBFCDX/1012  Corruption detected: NUMTAGS.CDX\r\nQuit, Default? ";

TEST(IndexFilesRun, DamagedIndexDefaultListsTheTableWithoutIt) {
  TempDir dir;
  put_damaged_search(dir);
  const BinaryRun run = korvide_in(dir, {"CB6DEMO", "/n*.CDX"}, "D\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, kQuestion +
                         "\r\nNOTE: NUMTAGS.CDX is no index that can be read (file shorter than "
                         "its header); its orders are not listed" +
                         kRunEndsTheLine);
  EXPECT_EQ(run.out, "");
  ASSERT_TRUE(dir.exists("CB6DEMO.STR"));
  EXPECT_EQ(index_rows(dir.read("CB6DEMO.STR")), kCharTags);
  EXPECT_EQ(dir.read("CB6DEMO.Bak"), "the old listing");
}

TEST(IndexFilesRun, DamagedIndexQuitEndsTheRunBeforeTheListFile) {
  for (const char* input : {"q\n", ""}) {  // no input counts as Quit
    SCOPED_TRACE(input);
    TempDir dir;
    put_damaged_search(dir);
    const BinaryRun run = korvide_in(dir, {"CB6DEMO", "/n*.CDX"}, input);
    EXPECT_EQ(run.exit_code, 1);
    ASSERT_EQ(run.err.rfind(kQuestion, 0), 0u) << run.err;
    const std::string trace = run.err.substr(kQuestion.size());
    EXPECT_EQ(
        trace.rfind(
            "\r\nError DBFCDX/1012  Corruption detected: NUMTAGS.CDX\r\nCalled from ORDER_ADD(", 0),
        0u)
        << trace;
    EXPECT_NE(trace.find("\r\nCalled from OPENFILE("), std::string::npos) << trace;
    EXPECT_NE(trace.find("\r\nCalled from MAIN("), std::string::npos) << trace;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"CB6DEMO.DBF", "CB6DEMO.STR", "CHARTAGS.CDX",
                                                     "NUMTAGS.CDX"}));
  }
}

}  // namespace
}  // namespace korvide::testing::integration

// A list-file name that names the table, its memo or an index file. Backed
// up and overwritten like any list file, such a file was renamed away before
// the table was even opened, replaced by the listing, and on the second
// run of the same command erased for good. A list file never takes the
// place of a table, memo or index file: the backup leaves it alone and the
// create is refused (access denied), so Default lists to the standard
// printer device and every file stays as it was.
#include <gtest/gtest.h>

#include "reliability/fixtures.h"

namespace korvide::testing::reliability {
namespace {

struct OverTable {
  const char* what;
  WorldSetup setup;
  std::vector<std::string> words;
  std::string refused;  // the resolved list-file name in the report
};

std::vector<OverTable> over_table() {
  const WorldSetup with_arch = [](MemoryFileSystem& files) {
    cdx_world(files);
    files.put("ARCH.CDX", CdxBuilder().tag("OLDNAME", "name").build());
  };
  return {
      {"the table", cdx_world, {"CUST", "/oCUST.DBF"}, "CUST.DBF"},
      {"the table, in lower case", cdx_world, {"cust", "/ocust.dbf"}, "cust.dbf"},
      {"the structural index", cdx_world, {"CUST", "/oCUST.CDX"}, "CUST.CDX"},
      {"the structural index by another path",
       cdx_world,
       {"CUST", "/oSUB/../CUST.CDX"},
       "SUB/../CUST.CDX"},
      {"the FPT memo", memo_world, {"CUST", "/oCUST.FPT"}, "CUST.FPT"},
      {"the IDX file", idx_world, {"CUST", "/oCUST.IDX"}, "CUST.IDX"},
      {"the NTX file", ntx_world, {"CUST", "/oCUST.NTX"}, "CUST.NTX"},
      {"the DBT memo", ntx_memo_world, {"CUST", "/oCUST.DBT"}, "CUST.DBT"},
      {"a further index found by the search",
       with_arch,
       {"CUST", "/n*.CDX", "/oARCH.CDX"},
       "ARCH.CDX"},
      // The extension that counts is the last one.
      {"an index name with a period before its extension",
       cdx_world,
       {"CUST", "/oCUST.OLD.CDX"},
       "CUST.OLD.CDX"},
  };
}

TEST(ListFileOverTable, DefaultListsToThePrinterTwiceAndTouchesNothing) {
  for (const OverTable& c : over_table()) {
    SCOPED_TRACE(c.what);
    ProgramWorld w;
    c.setup(w.files());
    w.files().put_directory("SUB");
    const MemorySnapshot first = snapshot(w.files());
    const std::vector<std::string> normal_words(c.words.begin(), c.words.end() - 1);
    const std::string expected = undisturbed_listing(c.setup, normal_words);
    const std::string message = "Error TERM/2014  Create error: " + c.refused;
    std::string printed;
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      w.answer("R");  // no other program can lift it: refused again
      w.answer("D");
      EXPECT_EQ(w.run(c.words), 0);
      printed += expected;  // the printer keeps what both runs sent it
      EXPECT_TRUE(same_listing(printed, w.printer()));
      EXPECT_EQ(w.touched({}), "");
    }
    const std::string report = asked(message, 5, "Quit, Retry, Default");
    EXPECT_EQ(w.console(), report + report + kRunEndsTheLine + report + report + kRunEndsTheLine);
    EXPECT_EQ(users_files_touched(w.memory(), first, {}), "");
  }
}

TEST(ListFileOverTable, QuitEndsTheRunWithEveryFileAsItWas) {
  for (const OverTable& c : over_table()) {
    SCOPED_TRACE(c.what);
    ProgramWorld w;
    c.setup(w.files());
    w.files().put_directory("SUB");
    const std::string message = "Error TERM/2014  Create error: " + c.refused;
    EXPECT_EQ(w.run(c.words), 1);
    EXPECT_EQ(w.console_text(),
              asked(message, 5, "Quit, Retry, Default") + quit_trace(message, 5, {"MAIN"}));
    EXPECT_EQ(w.printer(), "");
    EXPECT_EQ(w.touched({}), "");
  }
}

// Names that only look alike are list files as usual.
TEST(ListFileOverTable, OtherExtensionsAreListFilesAsUsual) {
  for (const char* name : {"CUST.DB", "CUST.CD", "CUST.TXT", "CUSTDBF", "DBF.STR", "CUST.BAK"}) {
    SCOPED_TRACE(name);
    ProgramWorld w;
    cdx_world(w.files());
    const std::string resolved = std::string(name) == "CUSTDBF" ? "CUSTDBF.PRN" : name;
    EXPECT_EQ(w.run({"CUST", std::string("/o") + name}), 0);
    EXPECT_EQ(w.console(), "");
    EXPECT_TRUE(same_listing(undisturbed_listing(cdx_world), w.file(resolved)));
  }
}

}  // namespace
}  // namespace korvide::testing::reliability

// The alias in runs of the built program: a real table copied under other
// names. A name that is no valid alias is put to the user; Default lists
// the table with an empty alias in every title, Quit ends the run before
// the list file is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "integration/program_world.h"

namespace korvide::testing::integration {
namespace {

// EXAMPLE.DBF with its memo and structural index, under the base name `base`.
void put_example_as(const TempDir& dir, const std::string& base) {
  for (const char* ext : {".DBF", ".FPT", ".CDX"})
    dir.write(base + ext,
              read_host_file(realworld(std::string("codebase/examples/DATA/EXAMPLE") + ext)));
}

std::string first_row(const std::string& list_file) {
  return from_cp437(list_file.substr(0, list_file.find("\r\n")));
}

const std::vector<std::string> kExampleTags = {
    "║   CLASS_LIST    Grade                                                        ║",
    "║   ID            Student_Id                                                   ║",
    "║   NAME          L_Name+f_Name                                                ║",
    "║   NOTDELETED    L_Name+f_Name                                                ║",
};

TEST(AliasRun, TitleShowsTheAliasOrNothing) {
  struct Case {
    const char* base;
    const char* word;
    const char* list_file;
    const char* title;
    std::string err;
  };
  const std::string refused = "\r\nError DBCMD/1010  Illegal characters in alias: ";
  const Case cases[] = {
      // The list file's base name and extension together are cut to 16.
      {"LONGTABLENAME", "longtablename", "longtablename.ST",
       "╔═══════════════════════════════ LONGTABLEN.DBF ═══════════════════════════════╗", ""},
      {"_TMP1", "_tmp1", "_tmp1.STR",
       "╔═════════════════════════════════ _TMP1.DBF ══════════════════════════════════╗", ""},
      {"MY-DATA", "my-data", "my-data.STR",
       "╔════════════════════════════════════ .DBF ════════════════════════════════════╗",
       refused + "MY-DATA\r\nQuit, Default? "},
      {"2024", "2024.dbf", "2024.STR",
       "╔════════════════════════════════════ .DBF ════════════════════════════════════╗",
       refused + "2024\r\nQuit, Default? "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    TempDir dir;
    put_example_as(dir, c.base);
    const BinaryRun run = korvide_in(dir, {c.word}, "D\n");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, c.err);
    ASSERT_TRUE(dir.exists(c.list_file)) << run.err;
    const std::string list = dir.read(c.list_file);
    EXPECT_EQ(first_row(list), c.title);
    // The table is listed whole, its structural index included.
    EXPECT_NE(
        from_cp437(list).find(
            "║ # of Records 4                Header Size 257                 Record Size 65 ║"),
        std::string::npos);
    EXPECT_EQ(index_rows(list), kExampleTags);
  }
}

TEST(AliasRun, QuitEndsTheRunBeforeTheListFile) {
  TempDir dir;
  put_example_as(dir, "MY-DATA");
  dir.write("MY-DATA.STR", "the old listing");
  const BinaryRun run = korvide_in(dir, {"MY-DATA"}, "Q\n");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(
      run.err.rfind(
          "\r\nError DBCMD/1010  Illegal characters in alias: MY-DATA\r\nQuit, Default? "
          "\r\nError DBCMD/1010  Illegal characters in alias: MY-DATA\r\nCalled from TABLE_OPEN(",
          0),
      0u)
      << run.err;
  EXPECT_NE(run.err.find("\r\nCalled from OPENFILE("), std::string::npos) << run.err;
  EXPECT_EQ(dir.names(),
            (std::vector<std::string>{"MY-DATA.Bak", "MY-DATA.CDX", "MY-DATA.DBF", "MY-DATA.FPT"}));
}

}  // namespace
}  // namespace korvide::testing::integration

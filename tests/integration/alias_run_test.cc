// The alias in runs of the built program: a real table copied under other
// names, each of which titles the listing.
#include <gtest/gtest.h>

#include <algorithm>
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

// The top border with " ALIAS.DBF " in its middle.
std::string title_row(const std::string& alias) {
  const std::string title = " " + alias + ".DBF ";
  const std::size_t left = (78 - title.size()) / 2;
  std::string row = "╔";
  for (std::size_t i = 0; i < left; ++i) row += "═";
  row += from_cp437(title);
  for (std::size_t i = 0; i < 78 - title.size() - left; ++i) row += "═";
  return row + "╗";
}

// Any file name makes an alias: no question is put (standard input is
// empty, so one would end the run), and the whole table is listed.
TEST(AliasRun, EveryFileNameTitlesItsListing) {
  struct Case {
    const char* base;
    const char* word;
    const char* list_file;
    const char* alias;
  };
  const Case cases[] = {
      {"LONGTABLENAME", "longtablename", "longtablename.STR", "LONGTABLEN"},
      {"_TMP1", "_tmp1", "_tmp1.STR", "_TMP1"},
      {"MY-DATA", "my-data", "my-data.STR", "MY-DATA"},
      {"2024", "2024.dbf", "2024.STR", "2024"},
      {"ntx-char", "ntx-char", "ntx-char.STR", "NTX-CHAR"},
      {"my table", "my table", "my table.STR", "MY TABLE"},
      {"my.table", "my.table.dbf", "my.table.STR", "MY.TABLE"},
      {"sales.2024", "sales.2024", "sales.2024.STR", "SALES.2024"},
      {"caf\xc3\xa9", "caf\xc3\xa9", "caf\xc3\xa9.STR",
       "CAF\xc3\xa9"},  // only ASCII letters change
      {"abcdefghi jk", "abcdefghi jk", "abcdefghi jk.STR", "ABCDEFGHI "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    TempDir dir;
    put_example_as(dir, c.base);
    const BinaryRun run = korvide_in(dir, {c.word});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_TRUE(dir.exists(c.list_file)) << run.err;
    const std::string list = dir.read(c.list_file);
    EXPECT_EQ(first_row(list), title_row(c.alias));
    // The table is listed whole, its memo and structural index included.
    EXPECT_NE(
        from_cp437(list).find(
            "║ # of Records 4                Header Size 257                 Record Size 65 ║"),
        std::string::npos);
    EXPECT_EQ(index_rows(list), kExampleTags);
    std::vector<std::string> expected;
    for (const char* ext : {".CDX", ".DBF", ".FPT"}) expected.push_back(c.base + std::string(ext));
    expected.push_back(c.list_file);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.names(), expected);
  }
}

}  // namespace
}  // namespace korvide::testing::integration

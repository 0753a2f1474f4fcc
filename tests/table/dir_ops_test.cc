// The directory and file operations over the in-memory file system.
#include <gtest/gtest.h>

#include "table/table_fixture.h"

namespace korvide::table {
namespace {

// Keeps the order of the entries, so the comparisons below also check how the list is sorted.
std::vector<std::string> names(const std::vector<platform::DirEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.name);
  return out;
}

struct ListCase {
  std::string spec;
  std::vector<std::string> names;
  friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.spec; }
};

class DirList : public ::testing::TestWithParam<ListCase> {};

// Names are stored in mixed case and expected in upper case. The hidden file and the directory are
// there to be left out: no expected list names them.
TEST_P(DirList, Matches) {
  testing::MemoryFileSystem files;
  files.put("Cust.dbf", "x");
  files.put("CUST.CDX", "x");
  files.put("notes", "x");
  files.put(".hidden", "x");
  files.put("data/Orders.dbf", "x");
  files.put("data/ORDERS.NTX", "x");
  // Stored with forward slashes but asked for with backslashes, so both must count as separators.
  files.put("C:/DATA/ARCH.DBF", "x");
  files.put_directory("sub");
  EXPECT_EQ(names(DIR_LIST(files, GetParam().spec)), GetParam().names) << GetParam().spec;
}

INSTANTIATE_TEST_SUITE_P(
    Specs, DirList,
    ::testing::Values(
        // An empty text, or one ending in a separator, lists everything there.
        ListCase{"", {"CUST.CDX", "CUST.DBF", "NOTES"}},
        ListCase{"*.*", {"CUST.CDX", "CUST.DBF", "NOTES"}},
        ListCase{"data\\", {"ORDERS.DBF", "ORDERS.NTX"}},
        ListCase{"data/", {"ORDERS.DBF", "ORDERS.NTX"}}, ListCase{"C:\\DATA\\", {"ARCH.DBF"}},
        ListCase{"cust.*", {"CUST.CDX", "CUST.DBF"}}, ListCase{"DATA\\*.NTX", {"ORDERS.NTX"}},
        ListCase{"none.*", {}}, ListCase{"missing\\*.*", {}},
        // Only the first 64 characters of the file name count: what follows
        // cannot narrow it.
        ListCase{"CUS" + std::string(61, '*') + "NOMATCH", {"CUST.CDX", "CUST.DBF"}},
        // A long directory part is kept whole.
        ListCase{[] {
                   // The forty "./" make 80 characters of directory, more than the 64 allowed for
                   // a file name. The pattern is still found, so the limit must not be applied to
                   // the whole text.
                   std::string spec;
                   for (int i = 0; i < 40; ++i) spec += "./";
                   return spec + "data/*.NTX";
                 }(),
                 {"ORDERS.NTX"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(DirList, EntryFigures) {
  testing::MemoryFileSystem files;
  files.put("data/cust.dbf", std::string(1234, 'x'), {2001, 12, 31}, "14:07:09",
            /*read_only=*/true);
  auto entries = DIR_LIST(files, "data\\cust.dbf");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "CUST.DBF");
  EXPECT_EQ(entries[0].size, 1234u);
  EXPECT_EQ(entries[0].date, (platform::Date{2001, 12, 31}));
  // The file was stored with 09 seconds. The listing gives an even number, rounded down, as DOS
  // directory times count in steps of two seconds.
  EXPECT_EQ(entries[0].time, "14:07:08");
  // R comes from the read-only flag given above.
  EXPECT_EQ(entries[0].attributes, "RA");
}

TEST(FileOps, Exists) {
  testing::MemoryFileSystem files;
  files.put("CUST.DBF", "x");
  files.put(".hidden", "x");
  files.put_directory("DIRONLY");
  // Case does not matter in a lookup.
  EXPECT_TRUE(FILE_EXISTS(files, "CUST.Dbf"));
  // Blanks belong to the name, at its end too.
  files.put("out.txt ", "x");
  // Only the name without blanks is stored, so trailing blanks must not be trimmed before the
  // search.
  EXPECT_FALSE(FILE_EXISTS(files, "cust.dbf   "));
  EXPECT_TRUE(FILE_EXISTS(files, "OUT.TXT "));
  EXPECT_FALSE(FILE_EXISTS(files, "out.tx"));
  // Wildcards are allowed, and one matching file is enough.
  EXPECT_TRUE(FILE_EXISTS(files, "C*.D?F"));
  EXPECT_FALSE(FILE_EXISTS(files, "CUST.CDX"));
  EXPECT_FALSE(FILE_EXISTS(files, ".hidden"));
  // A directory does not count as a file, even when its name matches exactly.
  EXPECT_FALSE(FILE_EXISTS(files, "DIRONLY"));
  EXPECT_FALSE(FILE_EXISTS(files, ""));
  EXPECT_FALSE(FILE_EXISTS(files, "   "));
}

TEST(FileOps, EraseAndRenameNeverReport) {
  testing::MemoryFileSystem files;
  files.put("A.STR", "a");
  files.put("B.BAK", "b");
  EXPECT_EQ(FILE_RENAME(files, "A.STR", "B.BAK"), -1);  // never replaces
  EXPECT_EQ(files.contents("B.BAK"), "b");
  EXPECT_EQ(FILE_RENAME(files, "NONE.STR", "C.BAK"), -1);
  EXPECT_EQ(FILE_ERASE(files, "B.BAK"), 0);
  EXPECT_FALSE(files.holds("B.BAK"));
  EXPECT_EQ(FILE_ERASE(files, "B.BAK"), -1);
  // The source is given in lower case, and it must still be found and gone afterwards under its
  // stored name.
  EXPECT_EQ(FILE_RENAME(files, "a.str", "B.BAK"), 0);
  EXPECT_EQ(files.contents("B.BAK"), "a");
  EXPECT_FALSE(files.holds("A.STR"));
}

}  // namespace
}  // namespace korvide::table

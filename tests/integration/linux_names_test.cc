// Tables and list files named as Linux users name them: absolute paths,
// directories deeper than any DOS path, periods, blanks, hyphens, digits and
// bytes above 0x7F in names. The built program runs in one directory of a
// scratch tree on a table in another; it must write the list file the user
// named (or the default one beside the table), keep the earlier one as its
// backup, and leave every other file of the tree as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ascii.h"
#include "integration/program_world.h"
#include "support/users_files.h"

namespace korvide::testing::integration {
namespace {

// The worked example's table and structural index as `base`.DBF/.CDX.
void put_table_as(const TempDir& root, const std::string& base) {
  const TableFixture fixture = cases::customer();
  root.write(base + ".DBF", fixture.dbf.bytes());
  CdxBuilder cdx;
  for (const Tag& tag : fixture.tags) cdx.tag(tag.name, tag.key);
  root.write(base + ".CDX", cdx.build());
  set_file_time(root, base + ".DBF", 1996, 3, 15, 14, 5);
}

// The worked listing under the title of another alias.
std::string listing_titled(const std::string& alias) {
  const std::string listing = listing_bytes({cases::worked_example_page()});
  const std::string title = " " + alias + ".DBF ";
  const std::size_t left = (78 - title.size()) / 2;
  const std::string row = "\xC9" + std::string(left, '\xCD') + title +
                          std::string(78 - title.size() - left, '\xCD') + "\xBB";
  return row + listing.substr(listing.find("\r\n"));
}

std::string with_root(const std::string& word, const std::string& root) {
  std::string out = word;
  for (std::size_t at; (at = out.find("{root}")) != std::string::npos;) out.replace(at, 6, root);
  return out;
}

TEST(LinuxNames, ListsIntoTheNamedFileAndTouchesNothingElse) {
  const std::string deep = std::string(60, 'a') + "/" + std::string(60, 'b') + "/" +
                           std::string(60, 'c') + "/" + std::string(60, 'd');
  struct Case {
    std::string what;
    std::string table;               // relative to the tree, without ".DBF"
    std::vector<std::string> words;  // "{root}" stands for the tree's absolute path
    std::string list_file;           // relative to the tree
    std::string backup;
    std::string alias;
    std::vector<std::string> others;  // files of the user's that must stay as they are
  };
  const Case cases[] = {
      {"absolute path",
       "data/CUSTOMER",
       {"{root}/data/CUSTOMER"},
       "data/CUSTOMER.STR",
       "data/CUSTOMER.Bak",
       "CUSTOMER",
       {"work/CUSTOMER.STR", "work/CUSTOMER.Bak", "CUSTOMER.STR"}},
      {"absolute paths for the table and the list file",
       "data/CUSTOMER",
       {"{root}/data/customer.dbf", "/o{root}/lists/out.txt"},
       "lists/out.txt",
       "lists/out.Bak",
       "CUSTOMER",
       {"data/CUSTOMER.STR", "work/out.txt", "lists/out.tx"}},
      {"absolute path 240 characters deep",
       deep + "/CUSTOMER",
       {"{root}/" + deep + "/CUSTOMER"},
       deep + "/CUSTOMER.STR",
       deep + "/CUSTOMER.Bak",
       "CUSTOMER",
       {"work/CUSTOMER.STR", deep.substr(0, 60) + "/CUSTOMER.STR"}},
      {"relative path 240 characters deep",
       deep + "/CUSTOMER",
       {"../" + deep + "/customer"},
       deep + "/customer.STR",
       deep + "/customer.Bak",
       "CUSTOMER",
       {"CUSTOMER.PRN"}},
      {"periods in the table name",
       "data/sales.2024",
       {"{root}/data/sales.2024"},
       "data/sales.2024.STR",
       "data/sales.2024.Bak",
       "SALES.2024",
       {"data/sales.Bak", "data/sales.2025.STR", "data/sales.2025.Bak", "data/sales.STR"}},
      {"periods and a final .dbf",
       "data/my.table",
       {"../data/my.table.dbf"},
       "data/my.table.STR",
       "data/my.table.Bak",
       "MY.TABLE",
       {"data/my.STR", "data/my.Bak"}},
      {"a blank in the table name",
       "data/my table",
       {"../data/my table"},
       "data/my table.STR",
       "data/my table.Bak",
       "MY TABLE",
       {"data/my.STR", "data/my.PRN", "data/my.Bak"}},
      {"a blank in the list-file name",
       "data/CUSTOMER",
       {"../data/CUSTOMER", "/o../lists/my listing.txt"},
       "lists/my listing.txt",
       "lists/my listing.Bak",
       "CUSTOMER",
       {"lists/my.PRN", "lists/my.Bak", "data/CUSTOMER.STR"}},
      {"a hyphen",
       "data/ntx-char",
       {"../data/ntx-char"},
       "data/ntx-char.STR",
       "data/ntx-char.Bak",
       "NTX-CHAR",
       {}},
      {"only digits",
       "data/2024",
       {"{root}/data/2024"},
       "data/2024.STR",
       "data/2024.Bak",
       "2024",
       {}},
      {"bytes above 0x7F",
       "data/caf\xc3\xa9",
       {"../data/caf\xc3\xa9"},
       "data/caf\xc3\xa9.STR",
       "data/caf\xc3\xa9.Bak",
       "CAF\xc3\xa9",
       {"data/caf.STR"}},
      {"a long table name",
       "data/customer_orders_2024",
       {"../data/customer_orders_2024"},
       "data/customer_orders_2024.STR",
       "data/customer_orders_2024.Bak",
       "CUSTOMER_O",
       {"data/customer_orders_", "data/customer_orders_.PRN"}},
      {"a long extension",
       "data/CUSTOMER",
       {"../data/CUSTOMER", "/o../lists/student.json"},
       "lists/student.json",
       "lists/student.Bak",
       "CUSTOMER",
       {"lists/student.jso"}},
      {"a final period",
       "data/CUSTOMER",
       {"/o../lists/REPORT.", "../data/CUSTOMER"},
       "lists/REPORT",
       "lists/REPORT.Bak",
       "CUSTOMER",
       {"lists/REPORT.PRN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir root;
    root.write("work/notes.txt", "the user's own");
    root.write("lists/keep.txt", "kept");
    put_table_as(root, c.table);
    root.write(c.list_file, "the earlier listing");
    for (const std::string& other : c.others) root.write(other, "the user's " + other);
    const HostSnapshot before = snapshot_tree(root.path());

    std::vector<std::string> words;
    for (const std::string& w : c.words) words.push_back(with_root(w, root.path()));
    BinaryRequest request;
    request.args = words;
    request.working_dir = root.path() + "/work";
    request.extra_env = {"TZ=UTC0"};
    const BinaryRun run = run_binary(request);

    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(host_files_touched(root.path(), before, {c.list_file, c.backup}), "");
    if (root.exists(c.backup)) {
      EXPECT_EQ(root.read(c.backup), "the earlier listing");
    } else {
      ADD_FAILURE() << "no backup " << c.backup;
    }
    if (!root.exists(c.list_file)) {
      ADD_FAILURE() << "no list file " << c.list_file;
      continue;
    }
    const std::string expected = listing_titled(c.alias);
    const std::string written = root.read(c.list_file);
    EXPECT_TRUE(written == expected) << first_difference(expected, written);
  }
}

// A path to a missing table is a table all the same: its message, not the
// usage screen, and nothing made anywhere.
TEST(LinuxNames, AMissingTableByAbsolutePathIsNamedInItsMessage) {
  TempDir root;
  root.write("data/OTHER.DBF", "");
  root.write("work/keep", "");
  const HostSnapshot before = snapshot_tree(root.path());
  BinaryRequest request;
  request.args = {root.path() + "/data/missing", "/o" + root.path() + "/data/out.txt"};
  request.working_dir = root.path() + "/work";
  const BinaryRun run = run_binary(request);
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(run.err, "\r\n\r\nERROR: Unable to locate file " + base::upper_ascii(root.path()) +
                         "/DATA/MISSING.DBF\r\n");
  EXPECT_EQ(host_files_touched(root.path(), before, {}), "");
}

}  // namespace
}  // namespace korvide::testing::integration

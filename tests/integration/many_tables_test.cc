// Several tables in one run of the built program: each is listed exactly as
// a run with it alone lists it, in the order given, to its own list file or,
// with /o, one after another on the one destination; a table that is
// missing or held is named and the run goes on; Quit ends the whole run.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "integration/program_world.h"
#include "support/lock_holder.h"
#include "support/table_findings.h"

namespace korvide::testing::integration {
namespace {

// A table of the report fixtures under the base name `base`.
void put_fixture(const TempDir& dir, const TableFixture& fixture, const std::string& base) {
  dir.write(base + ".DBF", fixture.dbf.bytes());
  if (!fixture.tags.empty()) {
    CdxBuilder cdx;
    for (const Tag& tag : fixture.tags) cdx.tag(tag.name, tag.key);
    dir.write(base + ".CDX", cdx.build());
  }
  set_file_time(dir, base + ".DBF", 1996, 10, 1, 0, 30);
}

// One page, several pages in two columns with an index page, and no index.
void put_tables(const TempDir& dir) {
  put_fixture(dir, cases::customer(), "CUSTOMER");
  put_fixture(dir, cases::big(70, 52), "BIG");
  put_fixture(dir, cases::big(3, 0), "PLAIN");
}

// What a run with the table alone writes to standard output.
std::string alone(const std::string& table) {
  TempDir dir;
  put_tables(dir);
  const BinaryRun run = korvide_in(dir, {table, "/o"});
  EXPECT_EQ(run.exit_code, 0) << table << run.err;
  return run.out;
}

std::string locate(const std::string& shown) {
  return "\r\n\r\nERROR: Unable to locate file " + shown + "\r\n";
}

TEST(ManyTables, EachIsListedAsAloneInTheOrderGiven) {
  const std::map<std::string, std::string> single = {
      {"CUSTOMER", alone("CUSTOMER")}, {"BIG", alone("BIG")}, {"PLAIN", alone("PLAIN")}};
  for (const auto& [table, bytes] : single) ASSERT_TRUE(bytes.ends_with("\f")) << table;

  struct Case {
    std::string what;
    std::vector<std::string> words;
    int exit_code;
    std::string err;
    std::vector<std::string> out;  // the tables whose listings standard output holds, in order
    // Each file afterwards: the tables listed into it in order, or "=text".
    std::map<std::string, std::vector<std::string>> files;
    std::vector<std::string> absent;
    bool hold_big = false;      // another program holds BIG.DBF
    bool big_list_dir = false;  // BIG.STR is a directory: its list file cannot be made
  };
  const Case cases[] = {
      {"default list files",
       {"CUSTOMER", "BIG", "plain.dbf"},
       0,
       "",
       {},
       {{"CUSTOMER.STR", {"CUSTOMER"}},
        {"CUSTOMER.Bak", {"=earlier"}},
        {"BIG.STR", {"BIG"}},
        {"plain.STR", {"PLAIN"}}},
       {"BIG.Bak", "plain.Bak"}},
      {"one list file: its backup made once, before the first table",
       {"BIG", "/oALL.TXT", "CUSTOMER", "PLAIN"},
       0,
       "",
       {},
       {{"ALL.TXT", {"BIG", "CUSTOMER", "PLAIN"}}, {"ALL.Bak", {"=all earlier"}}},
       {"BIG.STR", "CUSTOMER.Bak", "PLAIN.STR"}},
      {"standard output",
       {"PLAIN", "BIG", "CUSTOMER", "/o"},
       0,
       "",
       {"PLAIN", "BIG", "CUSTOMER"},
       {{"CUSTOMER.STR", {"=earlier"}}},
       {"ALL.Bak", "BIG.STR"}},
      // Listed once, by whatever spelling it comes again.
      {"the same table twice",
       {"PLAIN", "./plain.dbf", "/oPRN"},
       0,
       "\r\nNOTE: ./PLAIN.DBF is a table named before in this run; it is listed once\r\n",
       {"PLAIN"},
       {},
       {}},
      {"a missing table in the middle",
       {"CUSTOMER", "NOSUCH", "BIG", "/o"},
       3,
       locate("NOSUCH.DBF"),
       {"CUSTOMER", "BIG"},
       {},
       {}},
      {"a missing table in the middle, default list files",
       {"CUSTOMER", "nosuch", "BIG"},
       3,
       locate("NOSUCH.DBF"),
       {},
       {{"CUSTOMER.STR", {"CUSTOMER"}}, {"BIG.STR", {"BIG"}}},
       {"nosuch.STR"}},
      {"missing tables first and last: the first failure's code",
       {"GONE", "PLAIN", "/oALL.TXT", "AWAY"},
       3,
       locate("GONE.DBF") + locate("AWAY.DBF"),
       {},
       {{"ALL.TXT", {"PLAIN"}}, {"ALL.Bak", {"=all earlier"}}},
       {}},
      {"a held table in the middle",
       {"CUSTOMER", "BIG", "PLAIN", "/o"},
       4,
       "\r\n\r\nERROR: Unable to open the file BIG.DBF\r\n",
       {"CUSTOMER", "PLAIN"},
       {},
       {},
       true},
      // No input: the failure report's question is Quit, which ends that
      // table's listing; the run goes on with PLAIN.
      {"Quit ends the table, not the run",
       {"CUSTOMER", "BIG", "PLAIN"},
       1,
       "<create error>",
       {},
       {{"CUSTOMER.STR", {"CUSTOMER"}}, {"PLAIN.STR", {"PLAIN"}}},
       {},
       false,
       true},
      {"Quit after a missing table: the first failure's code",
       {"NOSUCH", "BIG", "PLAIN"},
       3,
       "<create error>",
       {},
       {{"PLAIN.STR", {"PLAIN"}}},
       {},
       false,
       true},
  };
  auto listings = [&](const std::vector<std::string>& tables) {
    std::string bytes;
    for (const std::string& t : tables) bytes += single.at(t);
    return bytes;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    put_tables(dir);
    dir.write("CUSTOMER.STR", "earlier");
    dir.write("ALL.TXT", "all earlier");
    if (c.big_list_dir) dir.write("BIG.STR/keep", "");
    std::optional<ExclusiveLockHolder> holder;
    if (c.hold_big) {
      holder.emplace(dir.path() + "/BIG.DBF");
      ASSERT_TRUE(holder->holding());
    }
    const BinaryRun run = korvide_in(dir, c.words);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    if (c.err == "<create error>") {
      EXPECT_NE(run.err.find("Error TERM/2014  Create error: BIG.STR\r\n(DOS Error "),
                std::string::npos)
          << run.err;
    } else {
      EXPECT_EQ(testing::without_table_findings(run.err), c.err);
    }
    const std::string out = listings(c.out);
    EXPECT_TRUE(run.out == out) << first_difference(out, run.out);
    for (const auto& [name, content] : c.files) {
      if (!dir.exists(name)) {
        ADD_FAILURE() << "no " << name;
        continue;
      }
      const std::string got = dir.read(name);
      if (content.size() == 1 && content[0].starts_with("=")) {
        EXPECT_EQ(got, content[0].substr(1)) << name;
      } else {
        const std::string expected = listings(content);
        EXPECT_TRUE(got == expected) << name << ": " << first_difference(expected, got);
      }
    }
    for (const std::string& name : c.absent) EXPECT_FALSE(dir.exists(name)) << name;
  }
}

}  // namespace
}  // namespace korvide::testing::integration

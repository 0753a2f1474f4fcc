// Real level-7 and dBASE II tables, which no independent reader on this
// system reads: their kinds, fields and header facts against the bytes as a
// short python3 struct reading gives them (and the collection's
// description). And the real dBASE tables through the whole program: a
// missing memo file named, the production index attached or missed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/bytes_file.h"
#include "support/ntx_builder.h"
#include "support/paths.h"
#include "support/program_world.h"
#include "table/dbf_reader.h"
#include "table/table_extras.h"

namespace korvide::table {
namespace {

using nlohmann::json;
using testing::BytesFile;
using testing::read_host_file;
using testing::realworld;

struct Field {
  std::string name;
  char type;
  int width;
  int decimals;
  std::optional<std::uint32_t> next;  // an autoincrement's next value
  friend bool operator==(const Field&, const Field&) = default;
  friend void PrintTo(const Field& f, std::ostream* os) {
    *os << f.name << ' ' << f.type << ' ' << f.width << ' ' << f.decimals;
    if (f.next) *os << " next " << *f.next;
  }
};

struct RealTable {
  const char* path;
  const char* kind;
  const char* language_driver;
  std::uint16_t header_length;
  std::uint16_t record_length;
  std::vector<Field> fields;  // empty: only the count is checked
  std::size_t field_count;
};

TEST(RealDbaseTables, LevelSevenAndDbaseTwoTablesAsTheirBytesSay) {
  const RealTable tables[] = {
      {"javadbf/src/test/resources/test_delete.dbf",
       "dBASE 7",
       "DB0",
       117,
       61,
       {{"FNAME", 'C', 60, 0, {}}},
       1},
      // Level-7 names keep their case and blanks.
      {"php-xbase/tests/Resources/dBase/dBaseVII_double.dbf",
       "dBASE 7",
       "DBWINUS0",
       117,
       9,
       {{"double", 'O', 8, 0, {}}},
       1},
      {"php-xbase/tests/Resources/dBase/dBaseVII_ts.dbf",
       "dBASE 7",
       "DB866RU0",
       117,
       9,
       {{"TS", '@', 8, 0, {}}},
       1},
      {"php-xbase/tests/Resources/dBase/dBaseVII_int.dbf",
       "dBASE 7",
       "DB866RU0",
       117,
       5,
       {{"INT", 'I', 4, 0, {}}},
       1},
      // Names of two words; the counter's next value at descriptor byte 42
      // (its records hold 1 to 12).
      {"javadbf/src/test/resources/inventory.dbf",
       "dBASE 7 with memo",
       "DB437US0",
       357,
       98,
       {{"Item ID", '+', 4, 0, 13},
        {"Supplier ID", 'I', 4, 0, {}},
        {"Description", 'C', 40, 0, {}},
        {"Qty", 'I', 4, 0, {}},
        {"Picture", 'B', 10, 0, {}},
        {"CacheID", 'C', 35, 0, {}}},
       6},
      {"javadbf/src/test/resources/fixtures/dbase_7.dbf",
       "dBASE 7 with memo",
       "DBWINWE0",
       261,
       51,
       {{"ACTION", 'M', 10, 0, {}},
        {"DATE", 'D', 8, 0, {}},
        {"USER", 'C', 20, 0, {}},
        {"ID", 'C', 12, 0, {}}},
       4},
      // The header goes on past the terminator with field properties.
      {"javadbf/src/test/resources/bug-102/bug102.dbf",
       "dBASE 7 with memo",
       "DBWINUS0",
       5525,
       3229,
       {},
       103},
      {"php-xbase/tests/Resources/dBase/dBaseVII.dbf",
       "dBASE 7 with memo",
       "DB866RU0",
       645,
       126,
       {{"NAME", 'C', 20, 0, {}},
        {"BIRTHDAY", 'D', 8, 0, {}},
        {"IS_MAN", 'L', 1, 0, {}},
        {"BIO", 'M', 10, 0, {}},
        {"MONEY", 'N', 20, 4, {}},
        {"IMAGE", 'M', 10, 0, {}},
        {"AUTO_INC", '+', 4, 0, 3},
        {"INTEGER", 'I', 4, 0, {}},
        {"LARGE_INT", 'N', 20, 0, {}},
        {"DATETIME", '@', 8, 0, {}},
        {"BLOB", 'B', 10, 0, {}},
        {"DBASE_OLE", 'G', 10, 0, {}}},
       12},
      {"infused-dbf/spec/fixtures/dbase_8c.dbf",
       "dBASE 7 with memo",
       "DB437US0",
       869,
       115,
       {{"ID", '+', 4, 0, 11},
        {"Name", 'C', 30, 0, {}},
        {"Species", 'C', 40, 0, {}},
        {"Length CM", 'N', 20, 4, {}},
        {"Description", 'M', 10, 0, {}},
        {"OLE Graphic", 'G', 10, 0, {}}},
       6},
      // Byte 0 is FoxBASE's too; the bytes after it tell the short header.
      {"infused-dbf/spec/fixtures/dbase_02.dbf",
       "dBASE II",
       "",
       521,
       127,
       {{"EMP:NMBR", 'N', 3, 0, {}},
        {"LAST", 'C', 10, 0, {}},
        {"FIRST", 'C', 10, 0, {}},
        {"ADDR", 'C', 20, 0, {}},
        {"CITY", 'C', 15, 0, {}},
        {"ZIP:CODE", 'C', 10, 0, {}},
        {"PHONE", 'C', 9, 0, {}},
        {"SSN", 'C', 11, 0, {}},
        {"HIREDATE", 'C', 8, 0, {}},
        {"TERMDATE", 'C', 8, 0, {}},
        {"CLASS", 'C', 3, 0, {}},
        {"DEPT", 'C', 3, 0, {}},
        {"PAYRATE", 'N', 8, 3, {}},
        {"START:PAY", 'N', 8, 3, {}}},
       14},
  };
  for (const RealTable& t : tables) {
    SCOPED_TRACE(t.path);
    BytesFile file(read_host_file(realworld(t.path)));
    const std::optional<TableHead> head = read_table_head(file);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->kind.name, t.kind);
    EXPECT_EQ(head->header.language_driver, t.language_driver);
    EXPECT_EQ(head->header.header_length, t.header_length);
    EXPECT_EQ(head->header.record_length, t.record_length);
    const std::optional<std::vector<FieldRow>> rows = read_fields(file, *head);
    ASSERT_TRUE(rows);
    const TableExtras extras = read_table_extras(file, head->header, head->kind, nullptr);
    ASSERT_EQ(rows->size(), t.field_count);
    std::vector<Field> read;
    int widths = 1;
    for (std::size_t i = 0; i < rows->size(); ++i) {
      const FieldRow& r = (*rows)[i];
      const std::optional<Autoincrement> counter =
          i < extras.fields.size() ? extras.fields[i].autoincrement : std::nullopt;
      EXPECT_FALSE(counter && counter->step);  // level 7 keeps no step
      read.push_back({r.name, r.type, r.width, r.decimals,
                      counter ? std::optional(counter->next) : std::nullopt});
      widths += r.width;
    }
    if (!t.fields.empty()) {
      EXPECT_EQ(read, t.fields);
    }
    EXPECT_EQ(widths, t.record_length);
  }
}

json document_of(const std::string& out) { return json::parse(out.substr(0, out.find('\n'))); }

// The whole program on real dBASE tables as a user has them: a table sent
// without its memo file, one whose header names a production index that did
// not come with it, and one that came with it.
TEST(RealDbaseTables, MissingMemoAndProductionIndexThroughTheProgram) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> files;  // real path, name in the run
    const char* table;
    const char* notes;  // the console
    json facts;         // members of the document's "table"
    std::size_t orders;
  };
  const Case cases[] = {
      {"the table's own test of a missing memo",
       {{"infused-dbf/spec/fixtures/dbase_83_missing_memo.dbf", "dbase_83_missing_memo.dbf"}},
       "dbase_83_missing_memo",
       "\r\nNOTE: dbase_83_missing_memo.DBT, the table's memo file, is not found; the structure "
       "is listed without it\r\n",
       {{"memo", nullptr},
        {"memo_missing", "dbase_83_missing_memo.DBT"},
        {"production_index", false}},
       0},
      {"a Visual FoxPro table without its memo file",
       {{"dbfread/tests/cases/no_memofile.dbf", "no_memofile.dbf"}},
       "no_memofile",
       "\r\nNOTE: no_memofile.FPT, the table's memo file, is not found; the structure is listed "
       "without it\r\n",
       {{"memo", nullptr}, {"memo_missing", "no_memofile.FPT"}, {"production_index", false}},
       0},
      // Level 7 with its memo, and a production index the repository did
      // not keep.
      {"level 7 without its production index",
       {{"javadbf/src/test/resources/inventory.dbf", "inventory.dbf"},
        {"javadbf/src/test/resources/inventory.dbt", "inventory.dbt"}},
       "inventory",
       "\r\nNOTE: inventory.MDX, the production index the table's header names, is not found; "
       "its orders are not listed\r\n",
       {{"memo", "inventory.dbt"},
        {"memo_missing", nullptr},
        {"production_index", true},
        {"language_driver", "DB437US0"},
        {"kind", "dBASE 7 with memo"}},
       0},
      // In a version-3 table the bit may be a compact-index writer's mark
      // of its structural CDX: the notice names both files.
      {"a version-3 table copied without its structural CDX",
       {{"dbd-xbase/t/rooms.dbf", "rooms.dbf"}},
       "rooms",
       "\r\nNOTE: neither rooms.MDX nor rooms.CDX, the index file the table's header names, is "
       "found; its orders are not listed\r\n",
       {{"production_index", true}, {"kind", "dBASE III, no memo"}},
       0},
      {"the production index beside its table",
       {{"plc-toolbox/siprom/CHANGELOG.DBF", "CHANGELOG.DBF"},
        {"plc-toolbox/siprom/CHANGELOG.DBT", "CHANGELOG.DBT"},
        {"plc-toolbox/siprom/CHANGELOG.MDX", "CHANGELOG.MDX"}},
       "CHANGELOG",
       "",
       {{"memo", "CHANGELOG.DBT"}, {"production_index", true}, {"language_driver", nullptr}},
       6},
      // A version-3 table whose compact-index writer set the same bit for
      // its structural CDX: nothing is missing.
      {"the bit set for a structural CDX",
       {{"dbd-xbase/t/rooms.dbf", "rooms.dbf"}, {"dbd-xbase/t/rooms.cdx", "rooms.cdx"}},
       "rooms",
       "",
       {{"production_index", true}},
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ProgramWorld world;
    for (const auto& [real, name] : c.files)
      world.files().put(name, read_host_file(realworld(real)));
    ASSERT_EQ(world.run({c.table, "--json"}), 0) << world.console();
    EXPECT_EQ(world.console(), c.notes);
    const json document = document_of(world.printer());
    for (const auto& [member, value] : c.facts.items())
      EXPECT_EQ(document["table"][member], value) << member;
    EXPECT_EQ(document["orders"].size(), c.orders);
  }
}

// NTX files found take the other driver, which attaches no index by name:
// the production index beside the table is not listed, but it is there, so
// no notice calls it missing.
TEST(RealDbaseTables, AProductionIndexLeftOutByTheNtxDriverIsNotCalledMissing) {
  testing::ProgramWorld world;
  for (const char* name : {"CHANGELOG.DBF", "CHANGELOG.DBT", "CHANGELOG.MDX"})
    world.files().put(name, read_host_file(realworld(std::string("plc-toolbox/siprom/") + name)));
  world.files().put("CHANGELOG.NTX", testing::NtxBuilder().key("ID").build());
  ASSERT_EQ(world.run({"CHANGELOG", "--json", "/n*.NTX"}), 0) << world.console();
  EXPECT_EQ(world.console(), "");
  const json document = document_of(world.printer());
  ASSERT_EQ(document["orders"].size(), 1u);
  EXPECT_EQ(document["orders"][0]["index_kind"], "NTX");
  EXPECT_EQ(document["table"]["production_index"], true);
}

}  // namespace
}  // namespace korvide::table

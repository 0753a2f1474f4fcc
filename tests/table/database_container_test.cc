// The database container read from the two real containers of the corpus:
// every table's long name, its fields' long names in field order, its
// primary key and candidate keys, as the container's own records hold them
// (read independently with python3-dbfread's raw reading and the Ruby
// library's, both recorded in the byte layouts); and what a missing, foreign
// or damaged container gives.
#include "table/database_container.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_platform.h"
#include "support/paths.h"

namespace korvide::table {
namespace {

using testing::FileEvent;
using testing::MemoryFileSystem;

struct Expected {
  const char* folder;
  const char* container;  // the link, as the tables store it
  const char* table;      // the table's file name
  const char* long_name;
  std::size_t field_count;
  std::vector<std::string> some_fields;  // the first long names
  std::optional<std::string> primary_key;
  std::vector<std::string> candidates;
};

const char* const kFoxpro = "infused-dbf/spec/fixtures/foxprodb/";
const char* const kExpenses = "go-dbase/examples/test_data/database/";

const std::vector<Expected>& expected_tables() {
  static const std::vector<Expected> tables = {
      {kFoxpro,
       "foxpro-db-test.dbc",
       "types.dbf",
       "types",
       2,
       {"contact_type_id", "contact_type"},
       "type_id",
       {"type_id"}},
      {kFoxpro,
       "foxpro-db-test.dbc",
       "setup.dbf",
       "setup",
       2,
       {"key_name", "value"},
       "key_name",
       {"key_name"}},
      {kFoxpro,
       "foxpro-db-test.dbc",
       "contacts.dbf",
       "contacts",
       29,
       {"contact_id", "first_name", "last_name", "dear", "address"},
       std::nullopt,
       {"contact_id"}},
      {kFoxpro,
       "foxpro-db-test.dbc",
       "calls.dbf",
       "calls",
       6,
       {"call_id", "contact_id", "call_date", "call_time", "subject", "notes"},
       std::nullopt,
       {"call_id"}},
      {kExpenses,
       "expenses.dbc",
       "employees.dbf",
       "employees",
       16,
       {"employeeid", "departmentname", "socialsecuritynumber"},
       "primarykey",
       {"primarykey"}},
      {kExpenses,
       "expenses.dbc",
       "expense categories.dbf",
       "expense_categories",
       3,
       {"expensecategoryid", "expensecategory", "expensecategoryaccount"},
       "primarykey",
       {"primarykey"}},
      {kExpenses,
       "expenses.dbc",
       "expense details.dbf",
       "expense_details",
       6,
       {"expensedetailid", "expensereportid"},
       "primarykey",
       {"primarykey"}},
      {kExpenses,
       "expenses.dbc",
       "expense reports.dbf",
       "expense_reports",
       9,
       {"expensereportid", "employeeid", "expensetype"},
       "primarykey",
       {"primarykey"}},
  };
  return tables;
}

// The container of `folder` in memory under "db/", named as on disk.
void put_container(MemoryFileSystem& files, const std::string& folder) {
  const std::string base = folder == kFoxpro ? "FOXPRO-DB-TEST" : "EXPENSES";
  for (const char* ext : {".DBC", ".DCT"})
    files.put("db/" + base + ext, testing::read_host_file(testing::realworld(folder + base + ext)));
}

TEST(DatabaseContainer, RealContainersTellEachTablesNames) {
  for (const Expected& t : expected_tables()) {
    SCOPED_TRACE(t.table);
    MemoryFileSystem files;
    put_container(files, t.folder);
    testing::ForwardingFileSystem calls(files);
    const ContainerRead read = read_container(calls, std::string("db/") + t.table, t.container);
    ASSERT_EQ(read.status, ContainerStatus::Read) << read.problem;
    ASSERT_TRUE(read.table);
    EXPECT_EQ(read.table->long_name, t.long_name);
    ASSERT_EQ(read.table->field_names.size(), t.field_count);
    for (std::size_t i = 0; i < t.some_fields.size(); ++i)
      EXPECT_EQ(read.table->field_names[i], t.some_fields[i]);
    EXPECT_EQ(read.table->primary_key, t.primary_key);
    EXPECT_EQ(read.table->candidates, t.candidates);
    // Reading opened the container and its memo and did nothing else.
    for (const FileEvent& event : calls.events())
      EXPECT_EQ(event.kind, FileEvent::Kind::OpenShared) << event.name;
  }
}

TEST(DatabaseContainer, ContactsFieldsInContainerOrder) {
  MemoryFileSystem files;
  put_container(files, kFoxpro);
  const ContainerRead read = read_container(files, "db/contacts.dbf", "foxpro-db-test.dbc");
  ASSERT_TRUE(read.table);
  // The short names of the table are these cut to 10 characters, or to 9
  // and a digit on a clash (CONTACT_T2).
  const std::vector<std::string> all = {"contact_id",
                                        "first_name",
                                        "last_name",
                                        "dear",
                                        "address",
                                        "city",
                                        "state",
                                        "postalcode",
                                        "region",
                                        "country",
                                        "company_name",
                                        "title",
                                        "work_phone",
                                        "work_extension",
                                        "home_phone",
                                        "mobile_phone",
                                        "fax_number",
                                        "email_name",
                                        "birthdate",
                                        "last_meeting",
                                        "contact_type_id",
                                        "referred_by",
                                        "notes",
                                        "marital_status",
                                        "spouse_name",
                                        "spouses_interests",
                                        "children_names",
                                        "home_town",
                                        "contacts_interests"};
  EXPECT_EQ(read.table->field_names, all);
}

TEST(DatabaseContainer, DeletedRecordsAreLeftOut) {
  MemoryFileSystem files;
  put_container(files, kFoxpro);
  std::string dbc = *files.contents("db/FOXPRO-DB-TEST.DBC");
  // Record 8 (the types table's field contact_type) marked deleted: header
  // 552 bytes, records of 1 + 4 + 4 + 10 + 128 + 4 + 4 + 6 + 4 bytes.
  const std::size_t record = 165;
  ASSERT_EQ(dbc[552 + 7 * record], ' ');
  dbc[552 + 7 * record] = '*';
  files.put("db/FOXPRO-DB-TEST.DBC", dbc);
  const ContainerRead read = read_container(files, "db/types.dbf", "foxpro-db-test.dbc");
  ASSERT_TRUE(read.table);
  EXPECT_EQ(read.table->field_names, std::vector<std::string>{"contact_type_id"});
}

TEST(DatabaseContainer, LinkAndFindings) {
  // The back link is the text before the first NUL of the 263 bytes after
  // the terminator; a free table has 263 NULs; a header without room has none.
  std::vector<std::uint8_t> area(263, 0);
  EXPECT_EQ(back_link(area), std::nullopt);
  const std::string name = "time and billing.dbc";
  std::copy(name.begin(), name.end(), area.begin());
  EXPECT_EQ(back_link(area), name);
  EXPECT_EQ(back_link(std::span(area).first(262)), std::nullopt);

  struct Case {
    const char* what;
    bool with_memo;
    const char* table;
    ContainerStatus status;
  };
  const Case cases[] = {
      {"a table the container does not list", true, "db/other.dbf", ContainerStatus::NotListed},
      {"the memo file missing", false, "db/types.dbf", ContainerStatus::Damaged},
      {"the container in another folder", true, "elsewhere/types.dbf", ContainerStatus::Missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    put_container(files, kFoxpro);
    if (!c.with_memo) files.erase("db/FOXPRO-DB-TEST.DCT");
    const ContainerRead read = read_container(files, c.table, "foxpro-db-test.dbc");
    EXPECT_EQ(read.status, c.status);
    EXPECT_FALSE(read.problem.empty());
  }
}

TEST(DatabaseContainer, CutAtAnyLengthNeverFailsHard) {
  MemoryFileSystem files;
  put_container(files, kFoxpro);
  const std::string dbc = *files.contents("db/FOXPRO-DB-TEST.DBC");
  const std::string dct = *files.contents("db/FOXPRO-DB-TEST.DCT");
  const ContainerRead whole = read_container(files, "db/contacts.dbf", "foxpro-db-test.dbc");
  ASSERT_TRUE(whole.table);
  // A memo cut (inside each 64-byte block in turn) before a block the table
  // needs is damaged; cut after every such block, the same facts are read.
  bool some_damaged = false;
  for (std::size_t length = 0; length < dct.size(); length += 63) {
    files.put("db/FOXPRO-DB-TEST.DCT", dct.substr(0, length));
    const ContainerRead read = read_container(files, "db/contacts.dbf", "foxpro-db-test.dbc");
    if (read.status == ContainerStatus::Damaged) {
      some_damaged = true;
      continue;
    }
    ASSERT_EQ(read.status, ContainerStatus::Read) << length;
    EXPECT_EQ(read.table->field_names, whole.table->field_names) << length;
    EXPECT_EQ(read.table->candidates, whole.table->candidates) << length;
  }
  EXPECT_TRUE(some_damaged);
  files.put("db/FOXPRO-DB-TEST.DCT", dct);
  for (std::size_t length = 0; length < 552; ++length) {
    files.put("db/FOXPRO-DB-TEST.DBC", dbc.substr(0, length));
    const ContainerRead read = read_container(files, "db/contacts.dbf", "foxpro-db-test.dbc");
    EXPECT_EQ(read.status, ContainerStatus::Damaged) << length;
  }
}

TEST(DatabaseContainer, DamagedPropertyList) {
  MemoryFileSystem files;
  put_container(files, kFoxpro);
  std::string dct = *files.contents("db/FOXPRO-DB-TEST.DCT");
  // The types table's property list is block 0x98 of 64 bytes; its first
  // entry's length (after the 8-byte block head) made 3, less than an
  // entry's own head.
  const std::size_t entry = 0x98 * 64 + 8;
  dct[entry] = 3;
  dct[entry + 1] = dct[entry + 2] = dct[entry + 3] = 0;
  files.put("db/FOXPRO-DB-TEST.DCT", dct);
  const ContainerRead read = read_container(files, "db/types.dbf", "foxpro-db-test.dbc");
  EXPECT_EQ(read.status, ContainerStatus::Damaged);
  EXPECT_EQ(read.problem, "a property list is damaged");
}

}  // namespace
}  // namespace korvide::table

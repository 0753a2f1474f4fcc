#include "run/table_words.h"

#include <gtest/gtest.h>

#include "support/memory_platform.h"

namespace korvide::run {
namespace {

TEST(CutTableName, CutsAtTheLastPeriodOfTheFileNamePart) {
  const std::pair<std::string, std::string> cases[] = {
      {"CUST.DBF", "CUST"},
      {"CUST", "CUST"},
      {"cust.dbf", "cust"},
      {"CUST.", "CUST"},
      {".DBF", ""},
      {"", ""},
      {"A.B.C", "A.B"},
      {"DATA.OLD\\CUST", "DATA.OLD\\CUST"},
      {"DATA.OLD\\CUST.DBF", "DATA.OLD\\CUST"},
      {"../data/cust.dbf", "../data/cust"},
      {"..\\CUST", "..\\CUST"},
      {"./data.d/cust", "./data.d/cust"},
      {"C:CUST.DBF", "C:CUST"},
  };
  for (const auto& [name, cut] : cases) EXPECT_EQ(cut_table_name(name), cut) << name;
}

// A table's periods are its own unless the word ends in ".DBF" or no table
// of the whole word exists.
TEST(TableName, KeepsPeriodsThatBelongToTheTable) {
  testing::MemoryFileSystem files;
  files.put("sales.2024.DBF", "");
  files.put("data/my.table.dbf", "");
  files.put("v1.2", "");  // no table, just a file of that name
  const std::pair<std::string, std::string> cases[] = {
      {"CUST", "CUST"},
      {"CUST.DBF", "CUST"},
      {"cust.Dbf", "cust"},
      {"CUST.X", "CUST"},  // no CUST.X.DBF: cut as on DOS
      {"sales.2024", "sales.2024"},
      {"SALES.2024", "SALES.2024"},  // found without regard to case
      {"sales.2024.dbf", "sales.2024"},
      {"sales.2025", "sales"},  // no such table: cut at the last period
      {"data/my.table", "data/my.table"},
      {"data/my.table.DBF", "data/my.table"},
      {"my.table", "my"},  // the table is elsewhere
      {"v1.2", "v1"},      // a file that is no table does not count
      {".DBF", ""},
      {"", ""},
      {"my table", "my table"},
      {"a*.2024", "a*"},  // a pattern is not a name that exists
  };
  for (const auto& [word, name] : cases) EXPECT_EQ(table_name(word, files), name) << word;
}

TEST(NamesTablePath, AWordBeginningWithASlashIsATableOnlyWhereOneCanBe) {
  testing::MemoryFileSystem files;
  files.put("/srv/data/CUSTOMER.DBF", "");
  files.put_directory("/opt/db");
  files.put("/nas", "");   // a file, not a directory
  files.put("/oOUT", "");  // a file in the root named like an option
  files.put("/n2.DBF", "");
  struct Case {
    const char* word;
    bool table;
  };
  const Case cases[] = {
      {"/srv/data/CUSTOMER", true},
      {"/SRV/data/customer.dbf", true},  // letter case does not matter
      {"/srv/data/MISSING", true},       // a table that is missing, not an option
      {"/opt/db/CUSTOMER", true},
      {"/nas/CUSTOMER", false},  // "/nas" is no directory
      {"/o/reports/out.txt", false},
      {"/oREPORT.TXT", false},
      {"/oPRN", false},
      {"/o", false},
      {"/", false},
      {"/nIDX\\*.NTX", false},
      {"/oOUT", true},  // the word names a file
      {"/n2", true},    // the word with ".DBF" names a file
      {"/o*", false},   // a pattern names no file
      {"-srv/data/CUSTOMER", false},
      {"srv/data/CUSTOMER", false},  // not an option anyway; only "/" words ask
  };
  for (const Case& c : cases) EXPECT_EQ(names_table_path(c.word, files), c.table) << c.word;
}

}  // namespace
}  // namespace korvide::run

/*
 * Checks on a table of names that cut_table_name takes off the extension and leaves directory,
 * drive and letter case alone.
 */
#include <gtest/gtest.h>

#include "run/main_run.h"

namespace korvide::run {
namespace {

// DATA.OLD\CUST stays whole, its only period being in the directory, and .DBF leaves an empty
// name.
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

}  // namespace
}  // namespace korvide::run

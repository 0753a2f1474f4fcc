// The list of the program's failures: each constructor gives the subsystem,
// code, description and choices the failure is reported with.
#include "failure/failures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korvide::failure {
namespace {

TEST(Failures, EachNamedFailureCarriesItsCodeAndChoices) {
  struct Case {
    Failure failure;
    const char* message;
    std::optional<int> dos_error;
    bool retry;
    bool fallback;
  } cases[] = {
      {failures::table_open_error("DBFCDX", "CUST.DBF"), "Error DBFCDX/1001  Open error: CUST.DBF",
       std::nullopt, true, true},
      {failures::memo_open_error("DBFNTX", "CUST.DBT"), "Error DBFNTX/1002  Open error: CUST.DBT",
       std::nullopt, true, true},
      {failures::index_open_error("DBFCDX", "X.CDX"), "Error DBFCDX/1003  Open error: X.CDX",
       std::nullopt, true, true},
      {failures::table_corrupt("DBFNTX", "CUST.DBF"),
       "Error DBFNTX/1012  Corruption detected: CUST.DBF", std::nullopt, false, false},
      {failures::index_corrupt("DBFCDX", "CUST.CDX"),
       "Error DBFCDX/1012  Corruption detected: CUST.CDX", std::nullopt, false, true},
      {failures::ntx_limit_exceeded("Q.NTX"), "Error DBFNTX/1027  Limit exceeded: Q.NTX",
       std::nullopt, false, false},
      {failures::workarea_not_in_use(), "Error DBCMD/2001  Workarea not in use", std::nullopt,
       false, true},
      {failures::list_create_error("CUST.STR", 5), "Error TERM/2014  Create error: CUST.STR", 5,
       true, true},
      {failures::print_error(6), "Error TERM/0  Print error", 6, true, false},
      // A write cut short with no code of its own: the disk is full.
      {failures::print_error(0), "Error TERM/0  Print error", 39, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(FailureReport::message(c.failure), c.message);
    EXPECT_EQ(c.failure.dos_error, c.dos_error);
    EXPECT_EQ(c.failure.can_retry, c.retry);
    EXPECT_EQ(c.failure.can_default, c.fallback);
  }
}

}  // namespace
}  // namespace korvide::failure

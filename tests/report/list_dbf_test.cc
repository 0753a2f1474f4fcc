#include "report/list_dbf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_end.h"
#include "support/listing_cases.h"

namespace korvide::testing {
namespace {

using namespace rows;

// The generator reproduces the rows printed as examples of the layout.
TEST(ExpectedRows, MatchTheRowsOfTheLayoutExamples) {
  EXPECT_EQ(cases::field_rows(120, 1, 49, true)[0],
            "║   1  F001       Number        2   1  │   50  F050       Character    11      ║");
  EXPECT_EQ(cases::field_rows(5, 3, 1, false)[0],
            "║   3  F003       Date          8                                              ║");
  EXPECT_EQ(cases::index_section(1, false)[3],
            "║   TAG01         Field_01                                                     ║");
}

TEST(ListDbf, EveryCaseIsByteExact) {
  for (const ListingCase& c : all_listing_cases()) {
    SCOPED_TRACE(c.what);
    ReportRun run(c.table);
    const std::string expected = listing_bytes(c.pages);
    const std::string actual = run.list();
    EXPECT_TRUE(actual == expected) << first_difference(expected, actual);
  }
}

// At a terminal the last page ends after its last row; every page before it
// is the design's, whole.
TEST(ListDbf, AtATerminalTheLastPageEndsAfterItsLastRow) {
  for (const ListingCase& c : all_listing_cases()) {
    SCOPED_TRACE(c.what);
    ReportRun run(c.table);
    const std::string expected = listing_bytes(last_page_at_terminal(c.pages));
    // The helper for a listing's bytes agrees with the one for pages.
    EXPECT_TRUE(listing_at_terminal(listing_bytes(c.pages)) == expected);
    const std::string actual = run.list_to_terminal();
    EXPECT_TRUE(actual == expected) << first_difference(expected, actual);
  }
  // The worked example: its fields, at once its index section, the bottom.
  const std::vector<ExpectedPage> shortened = last_page_at_terminal({cases::worked_example_page()});
  const std::vector<std::string>& rows = shortened.front().lines();
  ASSERT_EQ(rows.size(), 20u);
  EXPECT_EQ(rows[11],
            "║   5  ACTIVE     Logical       1                                              ║");
  EXPECT_TRUE(rows[12].starts_with("╟── INDEXES"));
  EXPECT_EQ(rows[17], rows::kEmpty);  // the index section's own closing row
  EXPECT_EQ(rows[18], rows::kBottomOne);
}

TEST(ListDbf, WorkedExampleEndsWithItsOnlyFormFeed) {
  ASSERT_EQ(cases::worked_example_page().lines().size(), 60u);
  ReportRun run(cases::customer());
  const std::string actual = run.list();
  // The page number, spaces to column 50 and the form feed, nothing after.
  ASSERT_GE(actual.size(), 14u);
  EXPECT_EQ(actual.substr(actual.size() - 14), "Page 1" + std::string(7, ' ') + "\f");
  EXPECT_EQ(actual.find('\f'), actual.size() - 1);
}

// A write the list file does not take is put to the user; Quit names the
// report procedures that were drawing, innermost first, and keeps what was
// written before the failure.
TEST(ListDbf, FailedWriteNamesTheReportProceduresInTheTrace) {
  ReportRun run(cases::customer());
  run.platform().calls.limit_writes("CUSTOMER.STR", 700);  // inside the field rows
  EXPECT_THROW(run.list(), base::RunEnded);
  const std::string& err = run.platform().console.bytes;
  EXPECT_NE(err.find("Error TERM/0  Print error"), std::string::npos) << err;
  const std::size_t inner = err.find("Called from PRINT_FIEL(");
  const std::size_t outer = err.find("Called from LIST_DBF(");
  EXPECT_NE(inner, std::string::npos) << err;
  EXPECT_NE(outer, std::string::npos) << err;
  EXPECT_LT(inner, outer) << err;
  EXPECT_EQ(run.platform().files.contents("CUSTOMER.STR").value_or("").size(), 700u);
}

}  // namespace
}  // namespace korvide::testing

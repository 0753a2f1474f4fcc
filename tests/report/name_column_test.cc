// Field names longer than the design's 10 columns: the name cell widens to
// the longest name (at most 50 columns, a longer name cut with "~"), the
// cells after it move right with their headings, and the page keeps one
// field column; names of 10 or fewer leave every cell where it was.
#include "report/name_column.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure/failure_report.h"
#include "output/print_device.h"
#include "report/field_rows.h"
#include "report/page_frame.h"
#include "report/pagination.h"
#include "support/cp437.h"
#include "support/dbf_builder.h"
#include "support/memory_platform.h"
#include "support/page_pieces.h"
#include "table/run_state.h"
#include "table/table_files.h"
#include "table/work_area.h"

namespace korvide::testing {
namespace {

using report::NameColumn;

TEST(NameColumn, WidthFromTheLongestName) {
  struct Case {
    std::vector<std::size_t> widths;
    std::size_t width;
    bool long_names;
  };
  const Case cases[] = {
      {{}, 10, false},        {{3, 10, 1}, 10, false}, {{11}, 11, true},
      {{5, 31, 2}, 31, true}, {{50}, 50, true},        {{60, 4}, 50, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.widths));
    const NameColumn column = report::name_column(c.widths);
    EXPECT_EQ(column.width, c.width);
    EXPECT_EQ(column.long_names, c.long_names);
  }
}

TEST(NameColumn, ANameWiderThanTheCellEndsWithTheMark) {
  const NameColumn fifty = report::name_column(std::vector<std::size_t>{60});
  EXPECT_EQ(report::fit_name(std::string(60, 'x'), 60, fifty), std::string(49, 'x') + "~");
  EXPECT_EQ(report::fit_name(std::string(51, 'x'), 51, fifty), std::string(49, 'x') + "~");
  EXPECT_EQ(report::fit_name(std::string(50, 'x'), 50, fifty), std::string(50, 'x'));
  // Cut by columns, not bytes, when the caller's names take several bytes
  // per column: here two bytes each.
  const auto pairs = [](std::string_view text, std::size_t columns) {
    return text.substr(0, 2 * columns);
  };
  EXPECT_EQ(report::fit_name(std::string(120, 'y'), 60, fifty, pairs), std::string(98, 'y') + "~");
}

TEST(NameColumn, LongNamesKeepOneColumnOfAtMost49Rows) {
  EXPECT_EQ(report::layout_for(40, true).two_cols, false);
  EXPECT_EQ(report::layout_for(40, true).rows, 40);
  EXPECT_EQ(report::layout_for(200, true).rows, 49);
  EXPECT_EQ(report::fields_on_page(report::layout_for(200, true)), 49);
  // Without long names, the design's layout.
  EXPECT_EQ(report::layout_for(40).two_cols, true);
  EXPECT_EQ(report::fields_on_page(report::layout_for(40)), 60);
}

// The heading and the field rows drawn for a field list set by hand, over
// an open table that gives the rows its kind.
class LongNameRows : public PagePieces {
 protected:
  void SetUp() override {
    mp_.files.put("T.DBF", DbfBuilder().field("A", 'C', 1).bytes());
    area_.TABLE_OPEN("DBFCDX", "T");
    PagePieces::SetUp();
  }
  std::string drawn(std::vector<table::FieldRow> fields) {
    state_.NROWS = static_cast<long>(fields.size());
    state_.ASTRUCTURE = std::move(fields);
    state_.NSTART = 1;
    state_.NLINE = 0;
    report::FIELD_HEAD(r_);
    report::PRINT_FIEL(r_);
    const std::string all = bytes();
    return all.substr(all.find("\r\n") + 2);  // past the rule above the heading
  }
};

TEST_F(LongNameRows, ANameOf31ColumnsMovesTheCellsAfterIt) {
  EXPECT_EQ(drawn({{"ID", 'N', 6, 0},
                   {"SUPPLIER_IDENTIFICATION_NUMBER1", 'C', 40, 0},
                   {"AMOUNT", 'N', 10, 2}}),
            rows_of({
                "║   #  Name                            Type      Width Dec                     ║",
                "║ ───  ────                            ────      ───── ───                     ║",
                "║   1  ID                              Number        6   0                     ║",
                "║   2  SUPPLIER_IDENTIFICATION_NUMBER1 Character    40                         ║",
                "║   3  AMOUNT                          Number       10   2                     ║",
            }));
}

TEST_F(LongNameRows, ANameOf60ColumnsIsCutTo49AndTheMark) {
  EXPECT_EQ(drawn({{std::string(20, 'A') + std::string(20, 'B') + std::string(20, 'C'), 'M', 10, 0},
                   {std::string(50, 'A'), 'N', 10, 2}}),
            rows_of({
                "║   #  Name                                               Type      Width Dec  ║",
                "║ ───  ────                                               ────      ───── ───  ║",
                "║   1  AAAAAAAAAAAAAAAAAAAABBBBBBBBBBBBBBBBBBBBCCCCCCCCC~ Memo         10      ║",
                "║   2  AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA Number       10   2  ║",
            }));
}

// Ten columns is still the design's cell.
TEST_F(LongNameRows, NamesOfTenColumnsKeepTheDesignsCells) {
  EXPECT_EQ(drawn({{"ABCDEFGHIJ", 'N', 10, 2}}),
            rows_of({
                "║   #  Name       Type      Width Dec                                          ║",
                "║ ───  ────       ────      ───── ───                                          ║",
                "║   1  ABCDEFGHIJ Number       10   2                                          ║",
            }));
}

}  // namespace
}  // namespace korvide::testing

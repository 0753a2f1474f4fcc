#include "report/page_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure/failure_report.h"
#include "output/print_device.h"
#include "support/cp437.h"
#include "support/expected_listing.h"
#include "support/memory_platform.h"
#include "support/page_pieces.h"
#include "table/run_state.h"
#include "table/table_files.h"
#include "table/work_area.h"

namespace korvide::testing {
namespace {

// No alias: the title text is " .DBF ", 36 fill characters on each side.
// A one-digit day and hour have no leading zero, page 10 both digits.
TEST_F(PagePieces, TopAndBottomOfALaterPage) {
  state_.ADBFINFO =
      std::vector<platform::DirEntry>{{"X.DBF", 0, {1996, 3, 5}, "09:07:00", "A", "x.dbf"}};
  state_.NPAGE = 10;
  report::TOP_PAGE(r_);
  report::BOTTOM_PAG(r_);
  EXPECT_EQ(state_.NLINE, 4);  // the page-number row stays the current row
  EXPECT_EQ(bytes(),
            rows_of({
                "╔════════════════════════════════════ .DBF ════════════════════════════════════╗",
                "║ Tuesday, March 5, 1996          (Continued)                          9:07 am ║",
                "║                                                                              ║",
                "╚══════════════════════════════════════════════════════════════════════════════╝",
                "                                     Page 10",
            }));
}

// A two-column page top keeps its own empty line free of the divider; the
// divider starts in the heading's separator and ends in the bottom border.
TEST_F(PagePieces, TwoColumnFormsCarryTheDivider) {
  state_.ADBFINFO =
      std::vector<platform::DirEntry>{{"X.DBF", 0, {1996, 12, 31}, "23:59:58", "", "x.dbf"}};
  state_.NPAGE = 1;
  state_.LTWO_COLS = true;
  report::TOP_PAGE(r_);
  report::FIELD_HEAD(r_);
  report::BLANK_LINE(r_);
  report::BOTTOM_PAG(r_);
  EXPECT_EQ(bytes(),
            rows_of({
                "╔════════════════════════════════════ .DBF ════════════════════════════════════╗",
                "║ Tuesday, December 31, 1996                                          11:59 pm ║",
                "║                                                                              ║",
                "╟──────────────────────────────────────┬───────────────────────────────────────╢",
                "║   #  Name       Type      Width Dec  │    #  Name       Type      Width Dec  ║",
                "║ ───  ────       ────      ───── ───  │  ───  ────       ────      ───── ───  ║",
                "║                                      │                                       ║",
                "╚══════════════════════════════════════╧═══════════════════════════════════════╝",
                "                                     Page 1",
            }));
}

// Without an entry for the table file the date line keeps its frame and
// leaves the date and time out instead of failing.
TEST_F(PagePieces, DateLineWithoutTheTableFileEntry) {
  state_.ADBFINFO = std::vector<platform::DirEntry>{};
  state_.NPAGE = 2;
  report::TOP_PAGE(r_);
  EXPECT_EQ(bytes(),
            rows_of({
                "╔════════════════════════════════════ .DBF ════════════════════════════════════╗",
                "║                                 (Continued)                                  ║",
                "║                                                                              ║",
            }));
}

}  // namespace
}  // namespace korvide::testing

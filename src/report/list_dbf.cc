#include "report/list_dbf.h"

#include <string>

#include "output/value_format.h"
#include "report/field_rows.h"
#include "report/frame.h"
#include "report/index_section.h"
#include "report/name_column.h"
#include "report/page_frame.h"
#include "report/pagination.h"
#include "report/trace.h"
#include "table/dir_ops.h"
#include "table/table_files.h"

namespace korvide::report {
namespace {

// Bottom border of the page that ends the listing (and of an index page).
constexpr long kBottomRow = 58;

// The largest record count the design's picture "@B 9,999,999" shows.
constexpr std::uint32_t kWidestShortCount = 9'999'999;

// The rows LIST_DBF draws itself; `where` is the line of the call there.
void summary_line(Report& r, const std::string& CTEXT,
                  base::SourceLine where = base::SourceLine::current()) {
  const std::uint16_t row = current_row(r);
  r.out.SAY_AT(row, 0, std::string(frame::kSideText) + " # of Records", where);
  // Up to 9,999,999 the design's picture, so those listings keep their
  // bytes; beyond it the wider one, which still ends before "Header Size".
  const std::uint32_t count = r.table.RECORD_COUNT();
  r.out.SAY_PICT(row, 15, count, count > kWidestShortCount ? "@B 9,999,999,999" : "@B 9,999,999",
                 where);
  r.out.SAY_AT(row, 32, "Header Size", where);
  r.out.SAY_PICT(row, 44, r.table.HEADER_SIZE(), "@B 99,999", where);
  // Right-aligned so that the record size ends in column 77.
  r.out.SAY_AT(row, static_cast<std::uint16_t>(78 - static_cast<long>(CTEXT.size())), CTEXT, where);
  r.out.SAY_AT(row, frame::kRightColumn, frame::kSideText, where);
  ++r.state.NLINE;
}

void more_row(Report& r, base::SourceLine where = base::SourceLine::current()) {
  const std::uint16_t row = current_row(r);
  r.out.SAY_AT(row, 0, frame::kSideText, where);
  if (r.state.LTWO_COLS) r.out.SAY_AT(row, frame::kDividerColumn, frame::kDividerText, where);
  r.out.SAY_AT(row, 68, "More...", where);
  r.out.SAY_AT(row, frame::kRightColumn, frame::kSideText, where);
  ++r.state.NLINE;
}

void decide_layout(Report& r, long still_to_list) {
  const Layout layout = layout_for(still_to_list, listed_name_column(r).long_names);
  r.state.LTWO_COLS = layout.two_cols;
  r.state.NROWS = layout.rows;
}

}  // namespace

NameColumn listed_name_column(const Report& r) {
  if (r.names) return *r.names;
  return r.state.ASTRUCTURE ? name_column_of(*r.state.ASTRUCTURE) : NameColumn{};
}

void LIST_DBF(Report& r, base::SourceLine called_from) {
  Active active(r, "LIST_DBF", called_from);
  table::RunState& s = r.state;

  const std::string CTEXT =
      output::TRIM_RIGHT("Record Size " + output::FMT_PICT(r.table.RECORD_SIZE(), "@B 9,999"));
  s.ADBFINFO = table::DIR_LIST(r.files, table::table_file_name(s.CDBFFILE.value_or(""), s.CDBFEXT));
  s.ASTRUCTURE = r.table.FIELD_LIST();
  if (r.facts != nullptr) use_long_names(*s.ASTRUCTURE, *r.facts);
  r.names = name_column_of(*s.ASTRUCTURE);
  s.NORDERS = INDEX_COUN(r);
  const long fields = static_cast<long>(s.ASTRUCTURE->size());
  s.NROWS = fields;
  s.NPAGE = 1;
  s.NSTART = 1;
  s.NLINE = 0;
  decide_layout(r, fields);

  TOP_PAGE(r);
  summary_line(r, CTEXT);
  FIELD_HEAD(r);

  long NPOINTER = 0;
  for (;;) {
    PRINT_FIEL(r);
    NPOINTER = s.NSTART + fields_on_page({s.LTWO_COLS, s.NROWS}) - 1;
    if (NPOINTER >= fields) break;
    BLANK_LINE(r);
    more_row(r);
    BOTTOM_PAG(r);
    s.NLINE = 0;
    s.NSTART = NPOINTER + 1;
    ++s.NPAGE;
    decide_layout(r, fields - NPOINTER);
    TOP_PAGE(r);
    FIELD_HEAD(r);
  }

  // From here NPOINTER is the height of the index section when it goes on
  // this page, 0 when it does not.
  NPOINTER = (s.NORDERS != 0 && s.NLINE + s.NORDERS + 3 < kBottomRow) ? s.NORDERS + 4 : 0;
  // A person at a terminal reads the last page on the screen, not on paper:
  // the empty rows that only fill it up to its length would push its top,
  // the table's name and date, out of sight.
  const bool fill_last_page = !r.out.at_terminal();
  const bool last_page = NPOINTER != 0 || s.NORDERS == 0;
  if (fill_last_page || !last_page) {
    while (s.NLINE < kBottomRow - NPOINTER) BLANK_LINE(r);
  }
  if (NPOINTER != 0) PRINT_INDE(r);
  BOTTOM_PAG(r);

  if (s.NORDERS != 0) {
    s.NLINE = 0;
    ++s.NPAGE;
    s.LTWO_COLS = false;
    TOP_PAGE(r);
    PRINT_INDE(r);
    if (fill_last_page) {
      while (s.NLINE < kBottomRow) BLANK_LINE(r);
    }
    BOTTOM_PAG(r);
  }

  // The only form feed of the listing; every earlier page was ended by the
  // print device when the next page's first write went back to row 0.
  r.out.SAY_AT(current_row(r), 50, "\x0C");
}

}  // namespace korvide::report

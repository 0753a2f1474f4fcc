#include "report/page_frame.h"

#include <algorithm>
#include <optional>
#include <string>

#include "base/ascii.h"
#include "output/clock_time.h"
#include "output/value_format.h"
#include "report/frame.h"
#include "report/list_dbf.h"
#include "report/name_column.h"
#include "report/name_text.h"
#include "report/trace.h"
#include "text/cp437.h"
#include "text/display_width.h"
#include "text/utf8_text.h"

namespace korvide::report {

using output::CENTER_PAD;
using output::NUM_TEXT;
using output::REPEAT_CHAR;
using output::TRIM_LEFT;

std::uint16_t current_row(const Report& r) { return static_cast<std::uint16_t>(r.state.NLINE); }

namespace {

// The table file's entry. The search for it runs after the table has been
// opened, so it finds the file unless the file went away in between; the
// date line then leaves its date and time empty rather than fail.
const platform::DirEntry* table_file_entry(const Report& r) {
  if (r.state.ADBFINFO && !r.state.ADBFINFO->empty()) return &r.state.ADBFINFO->front();
  return nullptr;
}

std::string date_text(const platform::Date& date) {
  return output::DAY_NAME(date) + ", " + output::MONTH_NAME(date) + " " +
         TRIM_LEFT(NUM_TEXT(date.day)) + ", " + NUM_TEXT(date.year, 4);
}

// A full-width rule: its left end, 38 × fill, the joint of the divider in
// column 39, 39 × fill, its right end; without the joint on a one-column
// page.
std::string rule(char left, char fill, char joint, char right, bool two_cols) {
  std::string line;
  line.reserve(80);
  line += left;
  if (two_cols) {
    line.append(38, fill);
    line += joint;
    line.append(39, fill);
  } else {
    line.append(78, fill);
  }
  line += right;
  return line;
}

// The texts of one heading row; the field number's text is right-aligned
// over a three-place cell, so its column differs between the two rows.
struct HeadingCells {
  int number_column;
  std::string number, name, type, width, dec;
};

void heading_cells(Report& r, const HeadingCells& cells, int offset, base::SourceLine where) {
  const std::uint16_t row = current_row(r);
  auto at = [&](int column, const std::string& text) {
    r.out.SAY_AT(row, static_cast<std::uint16_t>(column + offset), text, where);
  };
  // Over the cells of the field rows, which a long name moves right.
  const int shift = listed_name_column(r).shift();
  at(cells.number_column, cells.number);
  at(7, cells.name);
  at(18 + shift, cells.type);
  at(28 + shift, cells.width);
  at(34 + shift, cells.dec);
}

// One heading row: the cells of the left column, and on a two-column page
// the divider and the right column's cells. `where` is the line of the call
// in the procedure that draws it.
void heading_row(Report& r, const HeadingCells& cells,
                 base::SourceLine where = base::SourceLine::current()) {
  const std::uint16_t row = current_row(r);
  r.out.SAY_AT(row, 0, frame::kSideText, where);
  heading_cells(r, cells, 0, where);
  if (r.state.LTWO_COLS) {
    r.out.SAY_AT(row, frame::kDividerColumn, frame::kDividerText, where);
    heading_cells(r, cells, frame::kRightHalf, where);
  }
  r.out.SAY_AT(row, frame::kRightColumn, frame::kSideText, where);
  ++r.state.NLINE;
}

// The text form shows a name given on the command line as the UTF-8 it is,
// the top border's title centred on the columns it takes; none when that
// reads as the border's own bytes do.
std::optional<std::string> title_utf8(const std::string& alias, const std::string& extension) {
  const std::string alias_utf8 = command_line_name_utf8(alias);
  if (alias_utf8 == text::utf8_from_cp437(alias)) return std::nullopt;
  const std::string title = " " + alias_utf8 + base::upper_ascii(extension) + " ";
  const std::size_t width = std::min<std::size_t>(text::display_width(title), 78);
  const std::string fill(text::cp437_char(static_cast<std::uint8_t>(frame::kDouble)));
  std::string line(text::cp437_char(static_cast<std::uint8_t>(frame::kTopLeft)));
  for (std::size_t i = 0; i < (78 - width) / 2; ++i) line += fill;
  line += text::cut_to_width(title, 78);
  for (std::size_t i = 0; i < 78 - width - (78 - width) / 2; ++i) line += fill;
  line += text::cp437_char(static_cast<std::uint8_t>(frame::kTopRight));
  return line;
}

}  // namespace

void TOP_PAGE(Report& r, base::SourceLine called_from) {
  Active active(r, "TOP_PAGE", called_from);
  const std::string alias = r.table.TABLE_ALIAS();
  // A database container named as a table is titled as the file it is.
  const std::string title = " " + alias + base::upper_ascii(r.state.CDBFEXT) + " ";
  const std::string border = std::string(1, frame::kTopLeft) +
                             CENTER_PAD(title, 78, frame::kDouble) +
                             std::string(1, frame::kTopRight);
  // The fill holds no blank, so the title's leading blank is the first.
  output::FromFile part{border.find(' ') + 1, alias.size()};
  // Only the text form reads it.
  if (r.out.decodes_file_texts()) part.whole_utf8 = title_utf8(alias, r.state.CDBFEXT);
  r.out.SAY_AT(current_row(r), 0, border, part);
  ++r.state.NLINE;

  const platform::DirEntry* entry = table_file_entry(r);
  const std::uint16_t row = current_row(r);
  r.out.SAY_AT(row, 0, frame::kSideText);
  if (entry != nullptr) r.out.SAY_AT(row, 2, date_text(entry->date));
  if (r.state.NPAGE > 1) r.out.SAY_AT(row, 34, "(Continued)");
  if (entry != nullptr) r.out.SAY_AT(row, 70, output::TIMEASAMPM(entry->time.substr(0, 5)));
  r.out.SAY_AT(row, frame::kRightColumn, frame::kSideText);
  ++r.state.NLINE;

  // The page top's own empty line never carries the divider.
  r.out.SAY_AT(current_row(r), 0, frame::kSideText);
  r.out.SAY_AT(current_row(r), frame::kRightColumn, frame::kSideText);
  ++r.state.NLINE;
}

void BLANK_LINE(Report& r, base::SourceLine called_from) {
  Active active(r, "BLANK_LINE", called_from);
  const std::uint16_t row = current_row(r);
  r.out.SAY_AT(row, 0, frame::kSideText);
  if (r.state.LTWO_COLS) r.out.SAY_AT(row, frame::kDividerColumn, frame::kDividerText);
  r.out.SAY_AT(row, frame::kRightColumn, frame::kSideText);
  ++r.state.NLINE;
}

void BOTTOM_PAG(Report& r, base::SourceLine called_from) {
  Active active(r, "BOTTOM_PAG", called_from);
  r.out.SAY_AT(current_row(r), 0,
               rule(frame::kBottomLeft, frame::kDouble, frame::kDividerFoot, frame::kBottomRight,
                    r.state.LTWO_COLS));
  ++r.state.NLINE;
  // The page-number row keeps NLINE, so the final form feed lands on it.
  r.out.SAY_AT(current_row(r), 37, "Page " + TRIM_LEFT(NUM_TEXT(r.state.NPAGE)));
}

void FIELD_HEAD(Report& r, base::SourceLine called_from) {
  Active active(r, "FIELD_HEAD", called_from);
  r.out.SAY_AT(current_row(r), 0,
               rule(frame::kTeeLeft, frame::kSingle, frame::kDividerHead, frame::kTeeRight,
                    r.state.LTWO_COLS));
  ++r.state.NLINE;
  heading_row(r, {4, "#", "Name", "Type", "Width", "Dec"});
  const auto underline = [](int count) { return REPEAT_CHAR(frame::kSingle, count); };
  heading_row(r, {2, underline(3), underline(4), underline(4), underline(5), underline(3)});
}

}  // namespace korvide::report

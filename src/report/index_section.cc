#include "report/index_section.h"

#include <string>

#include "output/value_format.h"
#include "report/frame.h"
#include "report/order_text.h"
#include "report/page_frame.h"
#include "report/trace.h"
#include "text/propercase.h"

namespace korvide::report {

using output::REPEAT_CHAR;

namespace {

// A key of nothing but blanks, tabs, CRs and LFs counts as no key at all.
bool is_empty_key(const std::string& key) {
  return key.find_first_not_of(" \t\r\n") == std::string::npos;
}

}  // namespace

long INDEX_COUN(Report& r, base::SourceLine called_from) {
  Active active(r, "INDEX_COUN", called_from);
  long NINDEXES = 0;
  long NORDER = 1;
  while (!is_empty_key(r.table.ORDER_KEY(NORDER))) {
    ++NINDEXES;
    ++NORDER;
  }
  return NINDEXES;
}

void PRINT_INDE(Report& r, base::SourceLine called_from) {
  Active active(r, "PRINT_INDE", called_from);
  std::string separator;
  separator.reserve(80);
  separator += frame::kTeeLeft;
  separator.append(2, frame::kSingle).append(" INDEXES ");
  // The two-column form's joint closes the divider of the field rows above.
  if (r.state.LTWO_COLS) {
    separator.append(27, frame::kSingle);
    separator += frame::kDividerClose;
    separator.append(39, frame::kSingle);
  } else {
    separator.append(67, frame::kSingle);
  }
  separator += frame::kTeeRight;
  r.out.SAY_AT(current_row(r), 0, separator);
  ++r.state.NLINE;

  // The headings are the program's own; the tags and keys come from the
  // index files. A failed write names the line of the row's call.
  // `order`: the order the row lists; 0 for the headings.
  auto framed_row = [&r](const std::string& tag, const std::string& key, long order,
                         base::SourceLine where = base::SourceLine::current()) {
    const std::uint16_t row = current_row(r);
    output::FromFile part{0, order != 0 ? std::string::npos : 0};
    const bool decoded = order != 0 && r.facts != nullptr && r.out.decodes_file_texts();
    const OrderText texts = decoded ? order_text(r.table, order, r.facts->code_page) : OrderText{};
    r.out.SAY_AT(row, 0, frame::kSideText, where);
    if (decoded) part.utf8 = r.facts->text_utf8(texts.name, 13);
    r.out.SAY_AT(row, 4, tag, part, where);
    if (decoded) part.utf8 = r.facts->text_utf8(texts.key_text.substr(0, 58), 58);
    r.out.SAY_AT(row, 18, key, part, where);
    r.out.SAY_AT(row, frame::kRightColumn, frame::kSideText, where);
    ++r.state.NLINE;
  };
  framed_row("Tag Name", "Index Key", 0);
  framed_row(REPEAT_CHAR(frame::kSingle, 8), REPEAT_CHAR(frame::kSingle, 9), 0);

  for (long X = 1; X <= r.state.NORDERS; ++X) {
    r.table.ORDER_SELECT(X);
    // 58 characters end the key in column 75, clear of the frame.
    framed_row(r.table.ORDER_NAME(), text::PROPERCASE(r.table.ORDER_KEY()).substr(0, 58), X);
  }

  r.state.LTWO_COLS = false;
  r.state.NORDERS = 0;
  BLANK_LINE(r);
}

}  // namespace korvide::report

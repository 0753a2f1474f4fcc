#include "report/field_rows.h"

#include <vector>

#include "report/frame.h"
#include "report/list_dbf.h"
#include "report/name_column.h"
#include "report/page_frame.h"
#include "report/table_facts.h"
#include "report/trace.h"
#include "table/field_types.h"
#include "text/display_width.h"

namespace korvide::report {

namespace {

// Field `number` (from 1) of a table of `kind`, `offset` columns right of
// the left column's, its name in a cell of `names`. `where` is the line of
// the call in PRINT_FIEL.
void field_cells(Report& r, const std::vector<table::FieldRow>& fields, long number, int offset,
                 const table::TableKind& kind, const NameColumn& names,
                 base::SourceLine where = base::SourceLine::current()) {
  const table::FieldRow& field = fields[static_cast<std::size_t>(number - 1)];
  const std::uint16_t row = current_row(r);
  auto column = [offset](int c) { return static_cast<std::uint16_t>(c + offset); };
  const int shift = names.shift();
  r.out.SAY_PICT(row, column(2), number, "999", where);
  const std::size_t index = static_cast<std::size_t>(number - 1);
  const std::string shown = fit_name(field.name, field.name.size(), names);
  // The text form decodes the stored name; a long one is cut to the same
  // cell by the columns its characters take.
  output::FromFile name;
  const bool decodes = r.facts != nullptr && r.out.decodes_file_texts();
  if (decodes && !names.long_names) {
    name.utf8 = r.facts->field_name_utf8(index, field.name, kDesignNameWidth);
  } else if (decodes) {
    const std::string decoded = r.facts->field_name_utf8(index, field.name, std::string::npos);
    name.utf8 = fit_name(decoded, text::display_width(decoded), names, text::cut_to_width);
  }
  r.out.SAY_AT(row, column(7), shown, name, where);
  r.out.SAY_AT(row, column(18 + shift), FIELD_TYPE(std::string(1, field.type), kind), where);
  r.out.SAY_PICT(row, column(28 + shift), field.width, "9,999", where);
  if (field.type == 'N') r.out.SAY_PICT(row, column(34 + shift), field.decimals, "999", where);
}

}  // namespace

void PRINT_FIEL(Report& r, base::SourceLine called_from) {
  Active active(r, "PRINT_FIEL", called_from);
  static const std::vector<table::FieldRow> kNone;
  const std::vector<table::FieldRow>& fields = r.state.ASTRUCTURE ? *r.state.ASTRUCTURE : kNone;
  // The fields are the open table's, so its kind is there whenever they are.
  const table::TableKind* kind = r.table.TABLE_KIND();
  const long count = kind ? static_cast<long>(fields.size()) : 0;
  const long rows = r.state.NROWS;
  const NameColumn names = listed_name_column(r);
  for (long X = r.state.NSTART; X <= r.state.NSTART + rows - 1; ++X) {
    const std::uint16_t row = current_row(r);
    r.out.SAY_AT(row, 0, frame::kSideText);
    if (X >= 1 && X <= count) field_cells(r, fields, X, 0, *kind, names);
    if (r.state.LTWO_COLS) {
      r.out.SAY_AT(row, frame::kDividerColumn, frame::kDividerText);
      const long right = X + rows;
      if (right <= count) field_cells(r, fields, right, frame::kRightHalf, *kind, names);
    }
    r.out.SAY_AT(row, frame::kRightColumn, frame::kSideText);
    ++r.state.NLINE;
  }
}

std::optional<std::string> FIELD_TYPE(std::string_view CCHAR, const table::TableKind& KIND) {
  const table::FieldType* type =
      CCHAR.size() == 1 ? table::field_type(KIND.types, CCHAR.front()) : nullptr;
  if (type == nullptr || type->name.empty()) return std::nullopt;
  return std::string(type->name);
}

}  // namespace korvide::report

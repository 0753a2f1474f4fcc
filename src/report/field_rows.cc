#include "report/field_rows.h"

#include <vector>

#include "report/frame.h"
#include "report/name_column.h"
#include "report/page_frame.h"
#include "report/trace.h"
#include "table/dbf_header.h"

namespace korvide::report {

namespace {

// The cells of one field, `offset` columns right of the left column's.
// `where` is the line of the call in PRINT_FIEL.
void field_cells(Report& r, const table::FieldRow& field, long number, int offset,
                 const NameColumn& names, bool visual,
                 base::SourceLine where = base::SourceLine::current()) {
  const std::uint16_t row = current_row(r);
  auto column = [offset](int c) { return static_cast<std::uint16_t>(c + offset); };
  const int shift = names.shift();
  r.out.SAY_PICT(row, column(2), number, "999", where);
  r.out.SAY_AT(row, column(7), fit_name(field.name, field.name.size(), names), output::FromFile{},
               where);
  r.out.SAY_AT(row, column(18 + shift), FIELD_TYPE(std::string(1, field.type), visual), where);
  r.out.SAY_PICT(row, column(28 + shift), field.width, "9,999", where);
  if (field.type == 'N') r.out.SAY_PICT(row, column(34 + shift), field.decimals, "999", where);
}

}  // namespace

void PRINT_FIEL(Report& r, base::SourceLine called_from) {
  Active active(r, "PRINT_FIEL", called_from);
  static const std::vector<table::FieldRow> kNone;
  const std::vector<table::FieldRow>& structure = r.state.ASTRUCTURE ? *r.state.ASTRUCTURE : kNone;
  const long count = static_cast<long>(structure.size());
  // An iterator takes the signed field number (less one) as it is.
  const auto fields = structure.begin();
  const long rows = r.state.NROWS;
  const std::optional<std::uint8_t> version = r.table.TABLE_VERSION();
  const std::optional<table::TableKind> kind = version ? table::table_kind(*version) : std::nullopt;
  const bool visual = kind && kind->visual;
  const NameColumn names = name_column_of(structure);
  for (long X = r.state.NSTART; X <= r.state.NSTART + rows - 1; ++X) {
    const std::uint16_t row = current_row(r);
    r.out.SAY_AT(row, 0, frame::kSideText);
    if (X >= 1 && X <= count) field_cells(r, fields[X - 1], X, 0, names, visual);
    if (r.state.LTWO_COLS) {
      r.out.SAY_AT(row, frame::kDividerColumn, frame::kDividerText);
      if (X + rows <= count)
        field_cells(r, fields[X + rows - 1], X + rows, frame::kRightHalf, names, visual);
    }
    r.out.SAY_AT(row, frame::kRightColumn, frame::kSideText);
    ++r.state.NLINE;
  }
}

std::optional<std::string> FIELD_TYPE(std::string_view CCHAR, bool LVISUAL) {
  // "F" has no name on purpose: listings of FoxPro 2 tables have always
  // shown "NIL" for it, and stored listings are compared byte for byte.
  std::optional<std::string> CFIELD_TYP;
  if (CCHAR == "C") {
    CFIELD_TYP = "Character";
  } else if (CCHAR == "D") {
    CFIELD_TYP = "Date";
  } else if (CCHAR == "L") {
    CFIELD_TYP = "Logical";
  } else if (CCHAR == "N") {
    CFIELD_TYP = "Number";
  } else if (CCHAR == "M") {
    CFIELD_TYP = "Memo";
  } else if (CCHAR == "I") {
    CFIELD_TYP = "Integer";
  } else if (CCHAR == "B") {
    CFIELD_TYP = LVISUAL ? "Double" : "Binary";
  } else if (CCHAR == "Y") {
    CFIELD_TYP = "Currency";
  } else if (CCHAR == "T") {
    CFIELD_TYP = "DateTime";
  } else if (CCHAR == "G") {
    CFIELD_TYP = "General";
  } else if (CCHAR == "P") {
    CFIELD_TYP = "Picture";
  } else if (CCHAR == "V") {
    CFIELD_TYP = "Varchar";
  } else if (CCHAR == "Q") {
    CFIELD_TYP = "Varbinary";
  } else if (CCHAR == "W") {
    CFIELD_TYP = "Blob";
  } else if (CCHAR == "0") {
    CFIELD_TYP = "NullFlags";
  }
  return CFIELD_TYP;
}

}  // namespace korvide::report

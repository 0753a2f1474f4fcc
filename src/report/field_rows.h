// The field rows of one page: number, name, type name, width and, for
// numeric fields, decimals; one field per row, or two with the divider.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "report/list_dbf.h"
#include "table/table_kind.h"

namespace korvide::report {

// NROWS rows from NLINE on, for the fields from NSTART on; the right column
// (two-column pages) continues with field X + NROWS while there is one.
void PRINT_FIEL(Report& r, base::SourceLine called_from = base::SourceLine::current());

// The type name of a type letter in a table of KIND (table/field_types.cc
// names them), at most 9 characters so that the type cell never runs into
// the width; no value for a letter it does not name, which the print device
// writes as "NIL".
std::optional<std::string> FIELD_TYPE(std::string_view CCHAR, const table::TableKind& KIND);

}  // namespace korvide::report

// The fixed pieces of every page: the page top, the empty framed line, the
// bottom border with the page-number row, and the field heading. Each draws
// at row NLINE, advances NLINE past the rows it finished, and takes its
// one- or two-column form from LTWO_COLS.
#pragma once

#include "report/list_dbf.h"

namespace korvide::report {

void TOP_PAGE(Report& r, base::SourceLine called_from = base::SourceLine::current());
void BLANK_LINE(Report& r, base::SourceLine called_from = base::SourceLine::current());
void BOTTOM_PAG(Report& r, base::SourceLine called_from = base::SourceLine::current());
void FIELD_HEAD(Report& r, base::SourceLine called_from = base::SourceLine::current());

// The row NLINE as the print device takes it.
std::uint16_t current_row(const Report& r);

}  // namespace korvide::report

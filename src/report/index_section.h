// The index section: one row per order with its name and its key in mixed
// case, between a separator that closes the column divider and an empty
// framed line. It is NORDERS + 4 rows high.
#pragma once

#include "report/list_dbf.h"

namespace korvide::report {

// The orders up to the first whose key expression is empty.
long INDEX_COUN(Report& r, base::SourceLine called_from = base::SourceLine::current());

// Draws the section from NLINE on; leaves LTWO_COLS false and NORDERS 0.
void PRINT_INDE(Report& r, base::SourceLine called_from = base::SourceLine::current());

}  // namespace korvide::report

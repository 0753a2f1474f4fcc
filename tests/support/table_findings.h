// The console of a run with the NOTE lines of its tables' findings (the
// warnings about a table's header, fields and keys, each naming its table
// as "X.DBF: ") taken out, for tests of other behaviours over fixtures
// that were never meant to be whole tables.
#pragma once

#include <string>

namespace korvide::testing {

std::string without_table_findings(const std::string& console);

}  // namespace korvide::testing

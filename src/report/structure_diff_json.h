// The comparison of two structures as data: one JSON line per table pair.
#pragma once

#include <string>

#include "report/structure_diff.h"

namespace korvide::report {

// {"korvide":1,"diff":{"old":..,"new":..,"changes":[..],"info":{..}}} and a
// line end. A field's or an order's side is the object the structure
// document gives it (the autoincrement counter by its step alone); a table
// figure's side is its value; a side that has none is null.
std::string diff_json_line(const PairDiff& diff);

}  // namespace korvide::report

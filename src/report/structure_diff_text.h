// The comparison of two structures as a report a person scans, one line per
// difference: "+" added, "-" removed, "~" changed, ">" moved, each pair of
// tables under a heading, the data's figures last.
#pragma once

#include <string>

#include "report/structure_diff.h"

namespace korvide::report {

// The report's first line, naming the two words compared as given.
std::string diff_heading(const std::string& old_word, const std::string& new_word);

// The lines of one table pair, UTF-8, each ended by LF; empty when the pair
// has no difference. A control character taken from a file is shown as "?".
std::string diff_text(const PairDiff& diff);

}  // namespace korvide::report

// Name rules shared by every file system implementation: ASCII letter case,
// both separators, and the wildcard match of directory searches.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"

namespace korvide::base {

bool equal_ignoring_case(std::string_view a, std::string_view b);

inline bool is_separator(char c) { return c == '/' || c == '\\'; }

// "DATA\SUB/CUST.*" -> directory "DATA\SUB/" (separator kept), file "CUST.*".
struct SplitName {
  std::string directory;
  std::string file;
};
SplitName split_name(std::string_view name);

// The non-empty components between separators, in order.
std::vector<std::string> path_components(std::string_view name);
// True when the name starts at the root ("/" or "\").
inline bool is_absolute(std::string_view name) { return !name.empty() && is_separator(name[0]); }

// "*" any run (periods included), "?" one character, case ignored; a pattern
// ending in ".*" also takes a name that has no period at all.
bool wildcard_match(std::string_view pattern, std::string_view name);

}  // namespace korvide::base

/*
 * Compares file names without regard to ASCII case, splits them at either separator, and matches
 * them against wildcards. The public wildcard match tries the whole pattern first and falls back
 * to a shortened one only for names without a period. All results are fresh copies, so they do not
 * depend on the caller's text staying alive.
 */
#include "base/name_match.h"

namespace korvide::base {
namespace {

// Star backtracking: on a mismatch, let the last "*" take one more
// character. Linear in practice, and never worse than pattern x name.
bool plain_match(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0;
  // star is the last "*" met, and star_n the first character of the name it has not taken.
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || upper_ascii(pattern[p]) == upper_ascii(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // "*AB" on "AAB": B fails against the second A, so the star takes the first A and matching
      // resumes at the second.
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up, so any pattern character left fails: "A?" does not match "A".
  return p == pattern.size();
}

}  // namespace

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upper_ascii(a[i]) != upper_ascii(b[i])) return false;
  }
  return true;
}

SplitName split_name(std::string_view name) {
  std::size_t cut = name.size();
  while (cut > 0 && !is_separator(name[cut - 1])) --cut;
  return {std::string(name.substr(0, cut)), std::string(name.substr(cut))};
}

std::vector<std::string> path_components(std::string_view name) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Running one step past the end closes the last component, which has no separator after it.
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || is_separator(name[i])) {
      if (i > start) parts.emplace_back(name.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool wildcard_match(std::string_view pattern, std::string_view name) {
  if (plain_match(pattern, name)) return true;
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos) {
    // "CUST.*" takes "CUST" this way, and "*.*" becomes "*".
    return plain_match(pattern.substr(0, pattern.size() - 2), name);
  }
  return false;
}

}  // namespace korvide::base

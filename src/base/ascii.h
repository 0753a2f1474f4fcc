// Upper case as the program means it everywhere: the ASCII letters a to z
// become A to Z, and every other byte (code page 437 letters included) stays.
#pragma once

#include <string>
#include <string_view>

namespace korvide::base {

constexpr char upper_ascii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline std::string upper_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper_ascii(c);
  return out;
}

}  // namespace korvide::base

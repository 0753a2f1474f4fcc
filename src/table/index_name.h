// The naming rules the index readers share: an order named after its file
// is the file's base name in upper case, and no order name is longer than
// the listing's name column.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvide::table {

inline constexpr std::size_t kOrderNameMax = 10;

// ASCII a to z raised; every other byte kept.
inline std::string ascii_upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

inline std::string cut_order_name(std::string_view name) {
  return std::string(name.substr(0, kOrderNameMax));
}

inline std::string order_name_from_base(std::string_view base_name) {
  return cut_order_name(ascii_upper(base_name));
}

}  // namespace korvide::table

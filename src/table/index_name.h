// The naming rules the index readers share: an order named after its file
// is the file's base name in upper case, and no order name is longer than
// the listing's name column.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/ascii.h"

namespace korvide::table {

inline constexpr std::size_t kOrderNameMax = 10;

inline std::string cut_order_name(std::string_view name) {
  return std::string(name.substr(0, kOrderNameMax));
}

inline std::string order_name_from_base(std::string_view base_name) {
  return cut_order_name(base::upper_ascii(base_name));
}

}  // namespace korvide::table

/*
 * Sizes the name cell by the widest name, up to kLongNameMax, and shortens names too wide for it.
 */
#include "report/name_column.h"

#include <algorithm>

namespace korvide::report {

NameColumn name_column(std::span<const std::size_t> name_widths) {
  return name_column_for_widest(
      name_widths.empty() ? 0 : *std::max_element(name_widths.begin(), name_widths.end()));
}

NameColumn name_column_for_widest(std::size_t widest) {
  NameColumn column;
  if (widest <= kDesignNameWidth) return column;
  column.long_names = true;
  column.width = std::min(widest, kLongNameMax);
  return column;
}

std::string_view cut_bytes(std::string_view text, std::size_t columns) {
  return text.substr(0, columns);
}

std::string fit_name(std::string_view name, std::size_t width, const NameColumn& column,
                     CutToColumns cut) {
  if (width <= column.width) return std::string(name);
  // The mark's length comes off before the cut, so a column of 20 with a 3-byte mark keeps 17
  // columns of the name.
  return std::string(cut(name, column.width - kCutMark.size())) + std::string(kCutMark);
}

}  // namespace korvide::report

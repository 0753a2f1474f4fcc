// How wide the name cell of the field rows is. Names of up to 10 columns
// keep the design's cells exactly; a longer name widens the cell to the
// longest name (at most 50 columns) and moves the type, width and decimals
// cells right by as much, and such a listing has one field column per page
// so that every field keeps one row.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace korvide::report {

inline constexpr std::size_t kDesignNameWidth = 10;
inline constexpr std::size_t kLongNameMax = 50;
inline constexpr std::string_view kCutMark = "~";

struct NameColumn {
  std::size_t width = kDesignNameWidth;  // columns of the name cell
  bool long_names = false;               // some name is wider than the design's cell
  // How far right of the design's columns the cells after the name stand.
  int shift() const { return static_cast<int>(width - kDesignNameWidth); }
};

// From the display width of every field name (a code page 437 name: its
// byte count).
NameColumn name_column(std::span<const std::size_t> name_widths);
// The same from the widest of them alone.
NameColumn name_column_for_widest(std::size_t widest);

// The same for names of code page 437 bytes.
template <typename Fields>
NameColumn name_column_of(const Fields& fields) {
  std::size_t widest = 0;
  for (const auto& field : fields) widest = std::max(widest, field.name.size());
  return name_column_for_widest(widest);
}

// The longest start of `text` that takes at most `columns` columns.
using CutToColumns = std::string_view (*)(std::string_view text, std::size_t columns);

// A start of `text` of at most `columns` bytes: one byte is one column of
// code page 437.
std::string_view cut_bytes(std::string_view text, std::size_t columns);

// The name as its cell shows it: whole when its `width` fits the cell; a
// name wider than the cell is cut one column short and ends with "~", so
// that it is seen to be cut.
std::string fit_name(std::string_view name, std::size_t width, const NameColumn& column,
                     CutToColumns cut = cut_bytes);

}  // namespace korvide::report

#include "text/display_width.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "text/code_page_tables.h"
#include "text/utf8_text.h"

namespace korvide::text {

namespace {

bool in_ranges(std::span<const CodePointRange> ranges, char32_t code) {
  const auto after = std::upper_bound(
      ranges.begin(), ranges.end(), code,
      [](char32_t value, const CodePointRange& range) { return value < range.first; });
  return after != ranges.begin() && code <= (after - 1)->last;
}

// Below the first range of either table every character is one column: the
// names and keys of most tables are ASCII, and a search of both tables for
// each of their characters is most of what measuring them costs. (Read
// before it is set, it is 0, and every character is searched for.)
const char32_t kFirstRanged =
    std::min(zero_width_ranges().front().first, wide_ranges().front().first);

bool narrow_ascii(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x80 && byte < kFirstRanged;
}

std::size_t char_width(char32_t code) {
  if (code < kFirstRanged) return 1;
  if (in_ranges(zero_width_ranges(), code)) return 0;
  return in_ranges(wide_ranges(), code) ? 2 : 1;
}

// The character at `i` and its length; a byte that starts no well-formed
// sequence is a character of its own, one column wide.
char32_t next_char(std::string_view text, std::size_t i, std::size_t& length) {
  return utf8_char_at(text, i, length).value_or(kUndefinedChar);
}

}  // namespace

std::size_t display_width(std::string_view utf8) {
  std::size_t i = 0;
  while (i < utf8.size() && narrow_ascii(utf8[i])) ++i;
  std::size_t columns = i;
  std::size_t length = 0;
  for (; i < utf8.size(); i += length) columns += char_width(next_char(utf8, i, length));
  return columns;
}

std::string_view cut_to_width(std::string_view utf8, std::size_t columns) {
  std::size_t i = 0;
  while (i < utf8.size() && i < columns && narrow_ascii(utf8[i])) ++i;
  std::size_t used = i;
  std::size_t length = 0;
  for (; i < utf8.size(); i += length) {
    const std::size_t width = char_width(next_char(utf8, i, length));
    if (used + width > columns) break;
    used += width;
  }
  return utf8.substr(0, i);
}

}  // namespace korvide::text

// The decoding tables of the code pages a table's names may be written in,
// and the Unicode ranges that take two columns or none on a terminal. The
// tables are generated once by tools/gen-code-pages; code_pages.h reads them.
#pragma once

#include <cstdint>
#include <span>

namespace korvide::text {

// In a table: the byte (or pair) has no character in the code page.
inline constexpr char16_t kUndefinedChar = 0xFFFD;
// In the single-byte part of a double-byte page: the byte starts a pair.
inline constexpr char16_t kLeadByte = 0xFFFF;

// Bytes below 0x80 are ASCII in every page; `high` holds 0x80 to 0xFF.
struct SingleBytePage {
  std::uint16_t number;
  const char16_t* high;
};

// The second bytes a first byte takes, first_trail to last_trail (empty
// when first_trail > last_trail), and where their characters start in the
// page's pairs.
struct DoubleByteLead {
  std::uint8_t first_trail;
  std::uint8_t last_trail;
  std::uint16_t offset;
};

struct DoubleBytePage {
  std::uint16_t number;
  const char16_t* single;       // 0x80 to 0xFF alone, or kLeadByte
  const DoubleByteLead* leads;  // 0x80 to 0xFF as first bytes
  const char16_t* pairs;
};

struct CodePointRange {
  char32_t first;
  char32_t last;
};

std::span<const SingleBytePage> single_byte_pages();
std::span<const DoubleBytePage> double_byte_pages();
// East Asian wide and fullwidth characters, in order.
std::span<const CodePointRange> wide_ranges();
// Combining marks and format characters, in order.
std::span<const CodePointRange> zero_width_ranges();

}  // namespace korvide::text

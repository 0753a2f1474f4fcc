// The field types a descriptor may hold: one table that the reader checks
// letters against, that sizes each field, and that names it for the listing
// and the structure document. A letter has one row, or one row per set of
// kinds where kinds name or size it differently.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvide::table {

// The sets of field types that table kinds share. A kind has one set; a
// type row names, as a mask, the sets that have it.
enum class TypeSet : std::uint8_t {
  Dbase = 1U << 0,   // the version-3 family and the FoxPro tables before Visual FoxPro
  Visual = 1U << 1,  // Visual FoxPro: "B" holds a double, a memo field keeps its stored width
  Level7 = 1U << 2,  // the 48-byte descriptors: also "O", "@" and "+"
};

using TypeSets = std::uint8_t;

constexpr TypeSets sets(TypeSet set) { return static_cast<TypeSets>(set); }
inline constexpr TypeSets kEverySet = 0xFF;
constexpr TypeSets every_set_but(TypeSet set) {
  return static_cast<TypeSets>(kEverySet & ~sets(set));
}

// Where a field's width (and decimals) come from.
enum class WidthRule : std::uint8_t {
  Stored,     // the descriptor's width byte
  Character,  // the width byte, widened by the byte after it where the kind's layout says so
  Numeric,    // the width byte and the decimals byte
  Fixed,      // always `fixed_width`, whatever the descriptor holds
};

struct FieldType {
  char letter = 0;
  TypeSets in_sets = kEverySet;
  // Empty for a letter that has no name: the listing shows "NIL" for it.
  std::string_view name;
  WidthRule width = WidthRule::Stored;
  std::uint16_t fixed_width = 0;
};

// The row for `letter` in the kinds of `set`; none when such a table may
// not hold the letter, which makes the table damaged.
const FieldType* field_type(TypeSet set, char letter);

}  // namespace korvide::table

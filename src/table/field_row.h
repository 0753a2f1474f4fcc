// The field descriptor row the table layer hands out: one per field.
#pragma once

#include <cstdint>
#include <string>

namespace korvide::table {

struct FieldRow {
  std::string name;  // at most the kind's name bytes (10 today), upper case
  char type = 0;     // a letter of its kind's field types (table/field_types.h)
  std::uint16_t width = 0;
  std::uint8_t decimals = 0;  // N and F only; 0 for the rest
  friend bool operator==(const FieldRow&, const FieldRow&) = default;
};

}  // namespace korvide::table

// How a test failure shows an order: its fields as text, not gtest's bytes.
#pragma once

#include <ostream>

#include "table/index_reader.h"

namespace korvide::table {

inline void PrintTo(const IndexOrder& o, std::ostream* out) {
  static constexpr const char* kTypes[] = {"?", "C", "N", "D"};
  *out << "{" << o.name << " '" << o.key << "'";
  if (o.for_expression) *out << " FOR '" << *o.for_expression << "'";
  *out << (o.unique ? " unique" : "") << (o.descending ? " descending" : "") << " "
       << kTypes[static_cast<int>(o.key_type)] << "}";
}

}  // namespace korvide::table

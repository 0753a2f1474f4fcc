// Which reading of a character field's two width bytes is taken: the 16-bit
// width only when every width then adds up to the record size less one.
#include "table/width_rule.h"

#include <gtest/gtest.h>

namespace korvide::table {
namespace {

using Widths = std::vector<std::optional<std::uint16_t>>;

TEST(WidthRule, TheRecordSizeDecides) {
  struct Case {
    const char* what;
    std::vector<FieldRow> fields;  // as read: 16-bit character widths
    std::uint16_t record_length;
    std::vector<FieldRow> settled;
    Widths other;
    // What the descriptors' width bytes say; the fields' widths when empty.
    std::vector<std::uint16_t> stored = {};
  };
  const Case cases[] = {
      // Byte 16 = 8, byte 17 = 2 from a spreadsheet: 520 would need a
      // record of 536 bytes.
      {"a decimals count in byte 17",
       {{"NAME", 'C', 10, 0}, {"HEIGHT", 'C', 8 + 2 * 256, 0}},
       19,
       {{"NAME", 'C', 10, 0}, {"HEIGHT", 'C', 8, 2}},
       {std::nullopt, 520}},
      {"a real 300-byte field",
       {{"NOTE", 'C', 300, 0}, {"ID", 'N', 4, 0}},
       305,
       {{"NOTE", 'C', 300, 0}, {"ID", 'N', 4, 0}},
       {44, std::nullopt}},
      // Neither reading adds up: the 16-bit one is not believed.
      {"a record size neither reading gives",
       {{"NOTE", 'C', 300, 0}},
       1000,
       {{"NOTE", 'C', 44, 1}},
       {300}},
      {"no high byte: nothing to settle, whatever the record size",
       {{"A", 'C', 255, 0}, {"B", 'N', 10, 2}},
       7,
       {{"A", 'C', 255, 0}, {"B", 'N', 10, 2}},
       {std::nullopt, std::nullopt}},
      {"a wide field of another type is left alone",
       {{"RAW", 'B', 300, 0}, {"NOTE", 'C', 8 + 256, 0}},
       310,
       {{"RAW", 'B', 300, 0}, {"NOTE", 'C', 8, 1}},
       {std::nullopt, 264}},
      {"no fields", {}, 1, {}, Widths{}},
      // The record holds the bytes the descriptor says, not the 8 and 10 a
      // date and a memo field are listed with.
      {"stored widths, not listed ones, add up",
       {{"NOTE", 'C', 300, 0}, {"WHEN", 'D', 8, 0}, {"MEMO", 'M', 10, 0}},
       311,
       {{"NOTE", 'C', 300, 0}, {"WHEN", 'D', 8, 0}, {"MEMO", 'M', 10, 0}},
       {44, std::nullopt, std::nullopt},
       {300, 6, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<FieldRow> fields = c.fields;
    std::vector<std::uint16_t> stored = c.stored;
    if (stored.empty())
      for (const FieldRow& f : fields) stored.push_back(f.width);
    EXPECT_EQ(settle_character_widths(fields, stored, c.record_length), c.other);
    EXPECT_EQ(fields, c.settled);
  }
}

}  // namespace
}  // namespace korvide::table

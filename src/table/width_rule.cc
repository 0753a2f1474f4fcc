/*
 * Adds up the stored widths once and applies that single verdict to every character field wider
 * than 255, editing rows in place and returning the rejected widths by field index.
 */
#include "table/width_rule.h"

namespace korvide::table {

std::vector<std::optional<std::uint16_t>> settle_character_widths(
    std::vector<FieldRow>& fields, std::span<const std::uint16_t> stored_widths,
    std::uint16_t record_length) {
  std::vector<std::optional<std::uint16_t>> other(fields.size());
  // Summed in 64 bits, since a 16-bit total could wrap round and match the record length by
  // chance.
  std::uint64_t wide = 1;  // the deletion flag
  bool any_high = false;
  for (std::uint16_t width : stored_widths) wide += width;
  for (const FieldRow& f : fields) any_high = any_high || (f.type == 'C' && f.width > 0xFF);
  if (!any_high) return other;
  const bool sixteen_bit = wide == record_length;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    FieldRow& f = fields[i];
    if (f.type != 'C' || f.width <= 0xFF) continue;
    const auto low = static_cast<std::uint16_t>(f.width & 0xFF);
    const auto high = static_cast<std::uint8_t>(f.width >> 8);
    if (sixteen_bit) {
      other[i] = low;
    } else {
      // Saved before the width is overwritten: 520 (0x0208) goes here, leaving width 8 and
      // decimals 2.
      other[i] = f.width;
      f.width = low;
      f.decimals = high;
    }
  }
  return other;
}

}  // namespace korvide::table

/*
 * Decodes the bytes of a table's header into a DbfHeader and field rows, taking the offsets from
 * the kind's geometry. The header length found by parse_dbf_header gives descriptor_slots its
 * upper bound, and scan_descriptors walks that many slots at most, turning each into a row with
 * parse_descriptor. Type letters pass through unchecked; callers test them with known_type.
 */
#include "table/dbf_header.h"

#include <algorithm>

#include "base/ascii.h"
#include "table/byte_cursor.h"

namespace korvide::table {
namespace {

// A byte of the layout at `at`; 0 for a figure the kind does not store.
std::uint8_t stored_u8(ByteCursor& cursor, std::size_t at) {
  if (at == kNotStored) return 0;
  cursor.seek(at);
  return cursor.u8();
}

std::uint16_t u16_at(ByteCursor& cursor, std::size_t at) {
  cursor.seek(at);
  return cursor.u16le();
}

}  // namespace

std::optional<DbfHeader> parse_dbf_header(std::span<const std::uint8_t> bytes,
                                          const TableKind& kind) {
  const Geometry& g = kind.geometry;
  const HeaderLayout& at = g.header;
  ByteCursor cursor(bytes);
  DbfHeader h;
  h.version = cursor.u8();
  // date_order gives the place of year, month and day relative to date_at. With date_at 1 and an
  // order of 2, 0, 1, the year comes from byte 3, the month from 1 and the day from 2.
  for (std::size_t i = 0; i < h.last_update.size(); ++i)
    h.last_update[i] = stored_u8(cursor, at.date_at + at.date_order[i]);
  cursor.seek(at.count_at);
  h.stored_count = static_cast<std::uint32_t>(cursor.uint_le(at.count_bytes));
  h.header_length = at.header_length_at == kNotStored ? at.fixed_header_length
                                                      : u16_at(cursor, at.header_length_at);
  h.record_length = u16_at(cursor, at.record_length_at);
  h.table_flags = stored_u8(cursor, at.table_flags_at);
  h.code_page = stored_u8(cursor, at.code_page_at);
  if (at.language_driver_at != kNotStored) {
    cursor.seek(at.language_driver_at);
    for (std::uint8_t c : cursor.bytes(at.language_driver_bytes)) {
      if (c == 0) break;
      h.language_driver.push_back(static_cast<char>(c));
    }
  }
  // The reads above go unchecked until here; moving to the end of the fixed part makes ok() answer
  // for its full length.
  cursor.seek(g.header_bytes);
  if (!cursor.ok()) return std::nullopt;
  return h;
}

std::size_t descriptor_slots(const DbfHeader& header, const TableKind& kind) {
  const Geometry& g = kind.geometry;
  if (header.header_length < g.header_bytes) return 0;
  // An upper bound, not the field count: with 32-byte parts, three descriptors, the terminator and
  // 263 more bytes make a length of 392, and 360 / 32 gives 11 slots. The terminator ends the scan
  // sooner.
  return (header.header_length - g.header_bytes) / g.descriptor_bytes;
}

std::string stored_field_name(std::span<const std::uint8_t> slot, const Geometry& geometry) {
  const std::size_t limit = std::min(geometry.name_bytes, slot.size());
  std::size_t length = 0;
  for (; length < limit; ++length) {
    const std::uint8_t c = slot[length];
    if (c == 0 || (c == ' ' && !geometry.names_as_stored)) break;
  }
  while (length > 0 && slot[length - 1] == ' ') --length;
  return std::string(reinterpret_cast<const char*>(slot.data()), length);
}

FieldRow parse_descriptor(std::span<const std::uint8_t> slot, const TableKind& kind) {
  const Geometry& g = kind.geometry;
  auto byte = [slot](std::size_t at) -> std::uint8_t { return at < slot.size() ? slot[at] : 0; };
  FieldRow row;
  row.name = stored_field_name(slot, g);
  if (!g.names_as_stored) {
    for (char& c : row.name) c = base::upper_ascii(c);
  }
  row.type = static_cast<char>(byte(g.type_at));
  row.width = byte(g.width_at);
  const FieldType* type = field_type(kind.types, row.type);
  // An unknown letter has no type entry and falls back to the stored width byte, so the null
  // pointer is not followed.
  switch (type ? type->width : WidthRule::Stored) {
    case WidthRule::Character:
      // The next byte is the high half: 44 followed by 1 gives 44 + 256 = 300.
      if (g.wide_character_width)
        row.width = static_cast<std::uint16_t>(row.width | (byte(g.width_at + 1) << 8));
      break;
    case WidthRule::Numeric: row.decimals = byte(g.decimals_at); break;
    case WidthRule::Fixed: row.width = type->fixed_width; break;
    case WidthRule::Stored: break;
  }
  return row;
}

DescriptorScan scan_descriptors(std::span<const std::uint8_t> area, std::size_t slots,
                                const TableKind& kind) {
  const Geometry& g = kind.geometry;
  DescriptorScan scan;
  scan.fields.reserve(std::min(slots, area.size() / g.descriptor_bytes));
  for (std::size_t i = 0; i < slots; ++i) {
    const std::size_t at = i * g.descriptor_bytes;
    // A writer may pad after the terminator; what follows it is not a field.
    if (at < area.size() && area[at] == g.terminator) break;
    // The inner min keeps the subtraction from wrapping when the slot starts past the end. In an
    // area of 100 bytes, slot 3 starts at 96 with 4 bytes left, so the scan is marked truncated
    // and keeps three fields.
    if (area.size() - std::min(area.size(), at) < g.descriptor_bytes) {
      scan.truncated = true;
      break;
    }
    scan.fields.push_back(parse_descriptor(area.subspan(at, g.descriptor_bytes), kind));
  }
  return scan;
}

bool known_type(const TableKind& kind, char letter) {
  return field_type(kind.types, letter) != nullptr;
}

}  // namespace korvide::table

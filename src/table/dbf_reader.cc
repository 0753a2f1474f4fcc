/*
 * Reads a table's header and field descriptors from an open file in two steps. read_table_head
 * recognises the kind and parses the fixed part; its TableHead then tells read_fields where the
 * descriptors start and how many may follow. Damage in either step gives no value.
 */
#include "table/dbf_reader.h"

#include <algorithm>
#include <cstdint>
#include <span>

#include "table/byte_cursor.h"

namespace korvide::table {

std::optional<TableHead> read_table_head(platform::File& table) {
  // The first byte says which kinds the table may be, and so how much of
  // its head they need.
  std::vector<std::uint8_t> head(kVersion3Geometry.header_bytes);
  // Shrunk to the bytes actually read, so a short file is not judged by the zeros the buffer was
  // filled with.
  head.resize(table.read_at(0, head));
  const std::uint64_t length = table.size();
  const std::size_t wanted = recognition_bytes(head, length);
  if (wanted > head.size()) {
    head.resize(wanted);
    head.resize(table.read_at(0, head));
  }
  const TableKind* kind = recognise_kind(head, length);
  if (kind == nullptr) return std::nullopt;
  std::optional<DbfHeader> header = parse_dbf_header(head, *kind);
  if (!header) return std::nullopt;
  return TableHead{*header, *kind, memo_extension(*kind, header->table_flags), std::move(head)};
}

std::optional<std::vector<FieldRow>> read_fields(platform::File& table, const TableHead& head,
                                                 DescriptorFacts* facts) {
  const Geometry& g = head.kind.geometry;
  const std::size_t slots = descriptor_slots(head.header, head.kind);
  // With `facts` the rest of the header comes too, in the same read.
  const std::size_t rest =
      head.header.header_length > g.header_bytes ? head.header.header_length - g.header_bytes : 0;
  // With a header length of 392 and 32-byte parts, the 11 slots need 352 bytes; asking for facts
  // reads all 360 after the fixed part.
  std::vector<std::uint8_t> area(facts != nullptr ? std::max(rest, slots * g.descriptor_bytes)
                                                  : slots * g.descriptor_bytes);
  area.resize(table.read_at(g.header_bytes, area));
  DescriptorScan scan = scan_descriptors(area, slots, head.kind);
  if (scan.truncated) return std::nullopt;
  if (!std::all_of(scan.fields.begin(), scan.fields.end(),
                   [&head](const FieldRow& f) { return known_type(head.kind, f.type); }))
    return std::nullopt;
  if (facts != nullptr) {
    *facts = {};
    if (head.bytes.size() >= g.header_bytes) {
      facts->header.assign(head.bytes.begin(),
                           head.bytes.begin() + static_cast<std::ptrdiff_t>(g.header_bytes));
      facts->header.insert(facts->header.end(), area.begin(), area.end());
      facts->header.resize(std::min<std::size_t>(facts->header.size(), head.header.header_length));
    }
    // The scan skips no slot, so field i comes from slot i. Widths are taken from the raw bytes
    // because a fixed-width type's row no longer holds its stored one.
    for (std::size_t i = 0; i < scan.fields.size(); ++i) {
      const std::size_t slot = i * g.descriptor_bytes;
      ByteCursor width(area, slot + g.width_at);
      const bool wide = g.wide_character_width && scan.fields[i].type == 'C';
      facts->stored_widths.push_back(wide ? width.u16le() : width.u8());
    }
  }
  // A member is not moved out on return by itself, so without the move the rows would be copied.
  return std::move(scan.fields);
}

}  // namespace korvide::table

#include "table/dbf_reader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "table/byte_cursor.h"

namespace korvide::table {

std::optional<TableHead> read_table_head(platform::File& table) {
  std::array<std::uint8_t, kDbfHeaderBytes> head{};
  const std::size_t got = table.read_at(0, head);
  std::optional<DbfHeader> header = parse_dbf_header(std::span(head).first(got));
  if (!header) return std::nullopt;
  std::optional<TableKind> kind = table_kind(header->version);
  if (!kind) return std::nullopt;
  return TableHead{*header, *kind, *memo_extension(*header)};
}

std::optional<std::vector<FieldRow>> read_fields(platform::File& table, const TableHead& head,
                                                 std::vector<std::uint16_t>* stored_widths) {
  const std::size_t slots = descriptor_slots(head.header);
  std::vector<std::uint8_t> area(slots * kDescriptorBytes);
  area.resize(table.read_at(kDbfHeaderBytes, area));
  DescriptorScan scan = scan_descriptors(area, slots, head.kind);
  if (scan.truncated) return std::nullopt;
  if (!std::all_of(scan.fields.begin(), scan.fields.end(),
                   [](const FieldRow& f) { return known_type(f.type); }))
    return std::nullopt;
  if (stored_widths != nullptr) {
    stored_widths->clear();
    for (std::size_t i = 0; i < scan.fields.size(); ++i) {
      ByteCursor width(area, i * kDescriptorBytes + 16);
      stored_widths->push_back(scan.fields[i].type == 'C' ? width.u16le() : width.u8());
    }
  }
  return std::move(scan.fields);
}

}  // namespace korvide::table

#include "table/dbf_reader.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace korvide::table {

std::optional<TableHead> read_table_head(platform::File& table) {
  std::vector<std::uint8_t> head(head_bytes());
  head.resize(table.read_at(0, head));
  const TableKind* kind = recognise_kind(head, table.size());
  if (kind == nullptr) return std::nullopt;
  std::optional<DbfHeader> header = parse_dbf_header(head, *kind);
  if (!header) return std::nullopt;
  return TableHead{*header, *kind, memo_extension(*kind, header->table_flags)};
}

std::optional<std::vector<FieldRow>> read_fields(platform::File& table, const TableHead& head) {
  const Geometry& g = head.kind.geometry;
  const std::size_t slots = descriptor_slots(head.header, head.kind);
  std::vector<std::uint8_t> area(slots * g.descriptor_bytes);
  area.resize(table.read_at(g.header_bytes, area));
  DescriptorScan scan = scan_descriptors(area, slots, head.kind);
  if (scan.truncated) return std::nullopt;
  if (!std::all_of(scan.fields.begin(), scan.fields.end(),
                   [&head](const FieldRow& f) { return known_type(head.kind, f.type); }))
    return std::nullopt;
  return std::move(scan.fields);
}

}  // namespace korvide::table

// The DBF table header: its fixed part and the field descriptors after it,
// read by the geometry of the table's kind (table_kind.h), and what each
// table driver accepts of them. The version-3 layout, which every kind read
// today shares:
//
//   offset 0   version byte
//   offset 1   date of the last update: year (less 1900, or its last two
//              digits), month, day
//   offset 4   record count (u32 LE; only meaningful to an exclusive user)
//   offset 8   header length (u16 LE): where the records start
//   offset 10  record length (u16 LE)
//   offset 28  table flags (bit 0x02: a Visual FoxPro table has a memo file)
//   offset 29  code-page mark
//   offset 32  descriptors, 32 bytes each, ended by a 0x0D byte:
//              0 name (11 bytes, NUL-ended), 11 type letter,
//              16 width (C: 16 and 17 form a u16 LE width), 17 decimals
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "table/field_row.h"
#include "table/table_kind.h"

namespace korvide::table {

struct DbfHeader {
  std::uint8_t version = 0;
  std::uint32_t stored_count = 0;
  std::uint16_t header_length = 0;
  std::uint16_t record_length = 0;
  std::uint8_t table_flags = 0;
  std::array<std::uint8_t, 3> last_update{};  // year, month, day as stored
  std::uint8_t code_page = 0;
  // The language driver's name where the kind keeps one (level 7), up to its
  // NUL; empty otherwise.
  std::string language_driver;
};

// The header of a table of `kind`; no value when fewer bytes are given than
// the kind's fixed part.
std::optional<DbfHeader> parse_dbf_header(std::span<const std::uint8_t> bytes,
                                          const TableKind& kind);

// How many descriptor slots the header length leaves room for.
std::size_t descriptor_slots(const DbfHeader& header, const TableKind& kind);

// One descriptor slot (the kind's descriptor bytes) of a table of `kind`
// turned into a field row; the type letter is not checked here.
FieldRow parse_descriptor(std::span<const std::uint8_t> slot, const TableKind& kind);

// A descriptor's field name as its bytes stand: at most the kind's name
// bytes, ended by a NUL (or a blank, unless the kind keeps names as stored),
// trailing blanks dropped; no letter case changed.
std::string stored_field_name(std::span<const std::uint8_t> slot, const Geometry& geometry);

struct DescriptorScan {
  std::vector<FieldRow> fields;
  // Set when a slot the header promises lies (partly) beyond the bytes
  // given; the fields before it are kept.
  bool truncated = false;
};

// Reads the descriptors from `area`, which starts where the kind's fixed
// part ends: at most `slots` of them, stopping early at a slot that begins
// with the terminator byte.
DescriptorScan scan_descriptors(std::span<const std::uint8_t> area, std::size_t slots,
                                const TableKind& kind);

// Whether a table of `kind` may hold a field of type `letter`.
bool known_type(const TableKind& kind, char letter);

}  // namespace korvide::table

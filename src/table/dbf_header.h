// The DBF table header: the 32-byte fixed part and the 32-byte field
// descriptors after it, and what each table driver accepts of them.
//
//   offset 0   version byte
//   offset 1   date of the last update: year - 1900, month, day
//   offset 4   record count (u32 LE; only meaningful to an exclusive user)
//   offset 8   header length (u16 LE): where the records start
//   offset 10  record length (u16 LE)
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

namespace korvide::table {

inline constexpr std::size_t kDbfHeaderBytes = 32;
inline constexpr std::size_t kDescriptorBytes = 32;
inline constexpr std::uint8_t kDescriptorTerminator = 0x0D;

struct DbfHeader {
  std::uint8_t version = 0;
  std::uint32_t stored_count = 0;
  std::uint16_t header_length = 0;
  std::uint16_t record_length = 0;
  std::array<std::uint8_t, 3> last_update{};  // as stored: year - 1900, month, day
  std::uint8_t code_page = 0;
};

// No value when fewer than 32 bytes are given.
std::optional<DbfHeader> parse_dbf_header(std::span<const std::uint8_t> bytes);

// How many descriptor slots the header length leaves room for.
std::size_t descriptor_slots(const DbfHeader& header);

// The name of the kind a version byte stands for; no value when none does.
std::optional<std::string_view> kind_name(std::uint8_t version);

// What a table driver ("DBFCDX" or "DBFNTX") accepts.
struct DriverRules {
  std::string_view id;
  std::string_view memo_extension;   // ".FPT" or ".DBT"
  std::string_view index_extension;  // ".CDX" (with ".IDX") or ".NTX"
  bool cdx = false;

  // No value when the version byte is refused; else whether a memo file
  // belongs to the table.
  std::optional<bool> memo_for_version(std::uint8_t version) const;
  bool accepts_type(char type) const;
};

// No value for an unknown driver identifier.
std::optional<DriverRules> driver_rules(std::string_view id);

// One descriptor slot turned into a field row; the type letter is not
// checked here.
FieldRow parse_descriptor(std::span<const std::uint8_t, kDescriptorBytes> slot);

struct DescriptorScan {
  std::vector<FieldRow> fields;
  // Set when a slot the header promises lies (partly) beyond the bytes
  // given; the fields before it are kept.
  bool truncated = false;
};

// Reads the descriptors from `area`, which starts at offset 32 of the file:
// at most `slots` of them, stopping early at a slot that begins with the
// terminator byte.
DescriptorScan scan_descriptors(std::span<const std::uint8_t> area, std::size_t slots);

}  // namespace korvide::table

// The DBF table header: the 32-byte fixed part and the 32-byte field
// descriptors after it, and what each table driver accepts of them.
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

namespace korvide::table {

inline constexpr std::size_t kDbfHeaderBytes = 32;
inline constexpr std::size_t kDescriptorBytes = 32;
inline constexpr std::uint8_t kDescriptorTerminator = 0x0D;

struct DbfHeader {
  std::uint8_t version = 0;
  std::uint32_t stored_count = 0;
  std::uint16_t header_length = 0;
  std::uint16_t record_length = 0;
  std::uint8_t table_flags = 0;
  std::array<std::uint8_t, 3> last_update{};  // year, month, day as stored
  std::uint8_t code_page = 0;
};

// No value when fewer than 32 bytes are given.
std::optional<DbfHeader> parse_dbf_header(std::span<const std::uint8_t> bytes);

// How many descriptor slots the header length leaves room for.
std::size_t descriptor_slots(const DbfHeader& header);

// Which memo file belongs to a table of a kind.
enum class MemoRule {
  None,
  Dbt,        // the table name with ".DBT"
  Fpt,        // the table name with ".FPT"
  FptByFlag,  // ".FPT" when bit 0x02 of the table flags is set, else none
};

// A table kind, known by its version byte. Both drivers read every kind:
// the program reads only the header and the descriptors, which all of them
// share.
struct TableKind {
  std::uint8_t version = 0;
  std::string_view name;  // "dBASE III, no memo", "Visual FoxPro", ...
  MemoRule memo = MemoRule::None;
  // Visual FoxPro: a memo field's width is its descriptor's (4), and "B"
  // holds a double rather than binary data.
  bool visual = false;
};

// No value for a version byte no kind has (such a table is damaged).
std::optional<TableKind> table_kind(std::uint8_t version);

// The name of the kind a version byte stands for; no value when none does.
std::optional<std::string_view> kind_name(std::uint8_t version);

// The memo file's extension for this header (".DBT" or ".FPT"), or an empty
// text when no memo file belongs to the table; no value when the version
// byte is no kind's.
std::optional<std::string_view> memo_extension(const DbfHeader& header);

// The type letters a field descriptor may hold; any other is a damaged
// table.
bool known_type(char type);

// One descriptor slot of a table of `kind` turned into a field row; the type
// letter is not checked here.
FieldRow parse_descriptor(std::span<const std::uint8_t, kDescriptorBytes> slot,
                          const TableKind& kind = {});

struct DescriptorScan {
  std::vector<FieldRow> fields;
  // Set when a slot the header promises lies (partly) beyond the bytes
  // given; the fields before it are kept.
  bool truncated = false;
};

// Reads the descriptors from `area`, which starts at offset 32 of the file:
// at most `slots` of them, stopping early at a slot that begins with the
// terminator byte.
DescriptorScan scan_descriptors(std::span<const std::uint8_t> area, std::size_t slots,
                                const TableKind& kind = {});

}  // namespace korvide::table

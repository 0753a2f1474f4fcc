#include "table/dbf_header.h"

#include <algorithm>

#include "base/ascii.h"
#include "table/byte_cursor.h"

namespace korvide::table {
namespace {

char upper(std::uint8_t c) { return base::upper_ascii(static_cast<char>(c)); }

constexpr std::size_t kTableFlagsOffset = 28;
constexpr std::uint8_t kVisualMemoFlag = 0x02;

constexpr TableKind kKinds[] = {
    {0x02, "FoxBASE", MemoRule::None, false},
    {0xFB, "FoxBASE", MemoRule::None, false},
    {0x03, "dBASE III, no memo", MemoRule::None, false},
    {0x06, "FoxPro, no memo", MemoRule::None, false},
    {0x83, "dBASE III with memo", MemoRule::Dbt, false},
    {0x43, "dBASE IV SQL table, no memo", MemoRule::None, false},
    {0x63, "dBASE IV system table, no memo", MemoRule::None, false},
    {0x8B, "dBASE IV with memo", MemoRule::Dbt, false},
    {0xCB, "dBASE IV SQL table with memo", MemoRule::Dbt, false},
    {0xF5, "FoxPro 2 with memo", MemoRule::Fpt, false},
    {0xF6, "FoxPro 2 with memo", MemoRule::Fpt, false},
    {0x30, "Visual FoxPro", MemoRule::FptByFlag, true},
    {0x31, "Visual FoxPro with autoincrement", MemoRule::FptByFlag, true},
    {0x32, "Visual FoxPro with varchar", MemoRule::FptByFlag, true},
};

}  // namespace

std::optional<DbfHeader> parse_dbf_header(std::span<const std::uint8_t> bytes) {
  ByteCursor cursor(bytes);
  DbfHeader h;
  h.version = cursor.u8();
  for (std::uint8_t& part : h.last_update) part = cursor.u8();
  h.stored_count = cursor.u32le();
  h.header_length = cursor.u16le();
  h.record_length = cursor.u16le();
  cursor.seek(kTableFlagsOffset);
  h.table_flags = cursor.u8();
  h.code_page = cursor.u8();
  cursor.seek(kDbfHeaderBytes);
  if (!cursor.ok()) return std::nullopt;
  return h;
}

std::size_t descriptor_slots(const DbfHeader& header) {
  if (header.header_length < kDbfHeaderBytes) return 0;
  return (header.header_length - kDbfHeaderBytes) / kDescriptorBytes;
}

std::optional<TableKind> table_kind(std::uint8_t version) {
  for (const TableKind& kind : kKinds)
    if (kind.version == version) return kind;
  return std::nullopt;
}

std::optional<std::string_view> kind_name(std::uint8_t version) {
  std::optional<TableKind> kind = table_kind(version);
  if (!kind) return std::nullopt;
  return kind->name;
}

std::optional<std::string_view> memo_extension(const DbfHeader& header) {
  std::optional<TableKind> kind = table_kind(header.version);
  if (!kind) return std::nullopt;
  switch (kind->memo) {
    case MemoRule::Dbt: return ".DBT";
    case MemoRule::Fpt: return ".FPT";
    case MemoRule::FptByFlag:
      return (header.table_flags & kVisualMemoFlag) != 0 ? ".FPT" : std::string_view();
    case MemoRule::None: break;
  }
  return std::string_view();
}

bool known_type(char type) {
  switch (type) {
    case 'C':
    case 'D':
    case 'L':
    case 'M':
    case 'N':
    case 'F':
    case 'I':
    case 'B':
    case 'Y':
    case 'T':
    case 'G':
    case 'P':
    case 'V':
    case 'Q':
    case 'W':
    case '0': return true;
    default: return false;
  }
}

FieldRow parse_descriptor(std::span<const std::uint8_t, kDescriptorBytes> slot,
                          const TableKind& kind) {
  FieldRow row;
  for (std::size_t i = 0; i < 10; ++i) {
    std::uint8_t c = slot[i];
    if (c == 0 || c == ' ') break;
    row.name.push_back(upper(c));
  }
  row.type = static_cast<char>(slot[11]);
  switch (row.type) {
    case 'C': {
      ByteCursor width(slot, 16);
      row.width = width.u16le();
      break;
    }
    case 'N':
    case 'F':
      row.width = slot[16];
      row.decimals = slot[17];
      break;
    case 'D': row.width = 8; break;
    case 'L': row.width = 1; break;
    // A Visual FoxPro memo field holds a 4-byte block number, and its
    // descriptor says so; the other kinds' memo fields always take 10.
    case 'M': row.width = kind.visual ? slot[16] : 10; break;
    default: row.width = slot[16]; break;
  }
  return row;
}

DescriptorScan scan_descriptors(std::span<const std::uint8_t> area, std::size_t slots,
                                const TableKind& kind) {
  DescriptorScan scan;
  for (std::size_t i = 0; i < slots; ++i) {
    std::size_t at = i * kDescriptorBytes;
    // A writer may pad after the terminator; what follows it is not a field.
    if (at < area.size() && area[at] == kDescriptorTerminator) break;
    if (area.size() - std::min(area.size(), at) < kDescriptorBytes) {
      scan.truncated = true;
      break;
    }
    scan.fields.push_back(parse_descriptor(area.subspan(at).first<kDescriptorBytes>(), kind));
  }
  return scan;
}

}  // namespace korvide::table

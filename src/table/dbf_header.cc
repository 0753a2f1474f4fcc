#include "table/dbf_header.h"

#include <algorithm>

#include "platform/ascii.h"
#include "table/byte_cursor.h"

namespace korvide::table {
namespace {

char upper(std::uint8_t c) { return platform::upper_ascii(static_cast<char>(c)); }

}  // namespace

std::optional<DbfHeader> parse_dbf_header(std::span<const std::uint8_t> bytes) {
  ByteCursor cursor(bytes);
  DbfHeader h;
  h.version = cursor.u8();
  for (std::uint8_t& part : h.last_update) part = cursor.u8();
  h.stored_count = cursor.u32le();
  h.header_length = cursor.u16le();
  h.record_length = cursor.u16le();
  cursor.seek(29);
  h.code_page = cursor.u8();
  cursor.seek(kDbfHeaderBytes);
  if (!cursor.ok()) return std::nullopt;
  return h;
}

std::size_t descriptor_slots(const DbfHeader& header) {
  if (header.header_length < kDbfHeaderBytes) return 0;
  return (header.header_length - kDbfHeaderBytes) / kDescriptorBytes;
}

std::optional<bool> DriverRules::memo_for_version(std::uint8_t version) const {
  if (cdx) {
    if (version == 0x03 || version == 0x06) return false;
    if (version == 0xF5 || version == 0xF6) return true;
  } else {
    if (version == 0x03) return false;
    if (version == 0x83) return true;
  }
  return std::nullopt;
}

bool DriverRules::accepts_type(char type) const {
  switch (type) {
    case 'C':
    case 'D':
    case 'L':
    case 'M':
    case 'N': return true;
    case 'F': return cdx;
    default: return false;
  }
}

std::optional<std::string_view> kind_name(std::uint8_t version) {
  switch (version) {
    case 0x03: return "dBASE III, no memo";
    case 0x06: return "FoxPro, no memo";
    case 0x83: return "dBASE III with memo";
    case 0xF5:
    case 0xF6: return "FoxPro 2 with memo";
    default: return std::nullopt;
  }
}

std::optional<DriverRules> driver_rules(std::string_view id) {
  if (id == "DBFCDX") return DriverRules{"DBFCDX", ".FPT", ".CDX", true};
  if (id == "DBFNTX") return DriverRules{"DBFNTX", ".DBT", ".NTX", false};
  return std::nullopt;
}

FieldRow parse_descriptor(std::span<const std::uint8_t, kDescriptorBytes> slot) {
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
    case 'M': row.width = 10; break;
    default: row.width = slot[16]; break;
  }
  return row;
}

DescriptorScan scan_descriptors(std::span<const std::uint8_t> area, std::size_t slots) {
  DescriptorScan scan;
  for (std::size_t i = 0; i < slots; ++i) {
    std::size_t at = i * kDescriptorBytes;
    // A writer may pad after the terminator; what follows it is not a field.
    if (at < area.size() && area[at] == kDescriptorTerminator) break;
    if (area.size() - std::min(area.size(), at) < kDescriptorBytes) {
      scan.truncated = true;
      break;
    }
    scan.fields.push_back(parse_descriptor(area.subspan(at).first<kDescriptorBytes>()));
  }
  return scan;
}

}  // namespace korvide::table

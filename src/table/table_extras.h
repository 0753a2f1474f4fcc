// What a table's header and memo file tell beyond the listing's fields: a
// Visual FoxPro field's flags and autoincrement counter, the back link to
// the table's database container, and the memo file's block size and size.
//
// Visual FoxPro descriptor bytes read here (the rest: dbf_header.h):
//   18  u8     flags: 0x01 system column (the _NullFlags column), 0x02 takes
//              NULL, 0x04 binary (no code-page translation), 0x08
//              autoincrement
//   19  u32 LE autoincrement: the next value      23  u8  autoincrement: step
// The back link: the 263 bytes after the descriptor terminator.
// Memo block size: FPT u16 BE at 6; DBT of a dBASE III table always 512,
// of the later kinds u16 LE at 20 (512 where that is 0).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "table/dbf_header.h"

namespace korvide::table {

struct Autoincrement {
  std::uint32_t next = 0;
  std::optional<std::uint8_t> step;  // none where the kind keeps no step
};

struct FieldFlags {
  bool system = false;
  bool nullable = false;
  bool binary = false;
  std::optional<Autoincrement> autoincrement;
};

struct TableExtras {
  // One per field, in table order, for a Visual FoxPro table; empty for the
  // other kinds, whose descriptors hold no flags.
  std::vector<FieldFlags> fields;
  // Each field's name as stored, letter case kept (the field rows have it in
  // upper case, which would break a double-byte character whose second byte
  // is a lower-case letter).
  std::vector<std::string> stored_names;
  std::optional<std::string> back_link;  // the container's name as stored
  std::optional<std::uint32_t> memo_block_size;
  std::optional<std::uint64_t> memo_size;
};

// `memo`: the open memo file, null without one; its layout is the kind's
// (FPT or DBT). Reads only; a header or memo file too short for a value
// leaves that value out.
TableExtras read_table_extras(platform::File& table, const DbfHeader& header, const TableKind& kind,
                              platform::File* memo);
// The same from the header's bytes as the open read them (from the file's
// start, up to the header length or the file's end).
TableExtras read_table_extras(std::span<const std::uint8_t> header_bytes, const DbfHeader& header,
                              const TableKind& kind, platform::File* memo);

// The text of the .cpg file beside a table (shapefile convention: the
// table's name with ".cpg", in any letter case), blanks and line ends
// around it removed; none without one, or when it is empty.
std::optional<std::string> read_cpg(platform::FileSystem& files, std::string_view table_file);

}  // namespace korvide::table

// The table kinds: one row each, saying how a table of the kind is
// recognised from its first bytes, what it is called, which memo file
// belongs to it, where its header keeps each figure, how its field
// descriptors are laid out and which field types they may hold. The reader
// finds a table's kind once; the work area keeps it and the report asks it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "table/field_types.h"

namespace korvide::table {

// An offset of the header layout for a figure the kind does not store.
inline constexpr std::size_t kNotStored = static_cast<std::size_t>(-1);

// Where the header's fixed part keeps its figures.
struct HeaderLayout {
  std::size_t date_at = 1;  // the date of the last update, three bytes
  // The places of the year, the month and the day within those bytes.
  std::array<std::uint8_t, 3> date_order{0, 1, 2};
  std::size_t count_at = 4;     // the record count, little-endian
  std::size_t count_bytes = 4;  // of 1 to 4 bytes
  // The header length (u16 LE); kNotStored for a kind whose header is
  // always `fixed_header_length` bytes.
  std::size_t header_length_at = 8;
  std::uint16_t fixed_header_length = 0;
  std::size_t record_length_at = 10;  // u16 LE
  std::size_t table_flags_at = 28;    // one byte each; kNotStored reads as 0
  std::size_t code_page_at = 29;
  // A language driver's name, NUL-padded, `language_driver_bytes` long;
  // kNotStored where the kind has only the code-page byte.
  std::size_t language_driver_at = kNotStored;
  std::size_t language_driver_bytes = 0;
};

// The header and descriptor geometry. The descriptors follow the fixed
// part, `descriptor_bytes` each, and end at a slot that begins with
// `terminator`, or after as many slots as the header length leaves room
// for.
struct Geometry {
  std::size_t header_bytes = 32;  // the fixed part; the descriptors start here
  std::size_t descriptor_bytes = 32;
  std::size_t name_bytes = 10;  // at the start of a descriptor
  // A name ends at a NUL or a blank and is raised to upper case; a kind
  // whose names may hold blanks and lower case keeps them as stored, up to
  // the NUL.
  bool names_as_stored = false;
  std::size_t type_at = 11;
  std::size_t width_at = 16;
  std::size_t decimals_at = 17;
  // A character field's width byte is widened by the byte after it (its
  // decimals byte), so that a field may be wider than 255.
  bool wide_character_width = true;
  // The next value of an autoincrement field, u32 LE; kNotStored where the
  // descriptor keeps none.
  std::size_t autoincrement_at = kNotStored;
  std::uint8_t terminator = 0x0D;
  HeaderLayout header;
};

// The layout of the version-3 header, which most kinds share.
inline constexpr Geometry kVersion3Geometry{};

// Level 7 (dBASE 7): a 68-byte fixed part with the language driver's name at
// 32-63, descriptors of 48 bytes (name 0-31, type 32, width 33, decimals
// 34, the autoincrement's next value at 42). The public description puts
// that value at 40, but every real table has it at 42 (40-41 are zero);
// only values below 256 were seen, so its width there is not confirmed.
inline constexpr Geometry kLevel7Geometry{
    .header_bytes = 68,
    .descriptor_bytes = 48,
    .name_bytes = 32,
    .names_as_stored = true,
    .type_at = 32,
    .width_at = 33,
    .decimals_at = 34,
    .wide_character_width = false,
    .autoincrement_at = 42,
    .header = {.language_driver_at = 32, .language_driver_bytes = 32},
};

// dBASE II: the record count (u16) at 1, the date as month, day and year
// at 3, the record length at 6, descriptors from 8 of 16 bytes each (name
// 0-10, type 11, width 12, a writer's memory address at 13-14, decimals
// 15), and always 521 bytes of header.
inline constexpr Geometry kDbase2Geometry{
    .header_bytes = 8,
    .descriptor_bytes = 16,
    .name_bytes = 11,
    .type_at = 11,
    .width_at = 12,
    .decimals_at = 15,
    .wide_character_width = false,
    .header = {.date_at = 3,
               .date_order = {2, 0, 1},
               .count_at = 1,
               .count_bytes = 2,
               .header_length_at = kNotStored,
               .fixed_header_length = 521,
               .record_length_at = 6,
               .table_flags_at = kNotStored,
               .code_page_at = kNotStored},
};

// Which memo file belongs to a table of a kind.
enum class MemoRule {
  None,
  Dbt,        // the table name with ".DBT"
  Fpt,        // the table name with ".FPT"
  FptByFlag,  // ".FPT" when bit 0x02 of the table flags is set, else none
};

// How a kind is told from the first bytes of a table file: the version
// byte, masked, is `version`, and when `layout_fits` is given it accepts
// the bytes read (the most any kind needs, see head_bytes) and the file's
// length. Kinds that share a version byte are told apart by it.
struct Recogniser {
  std::uint8_t version = 0;
  std::uint8_t mask = 0xFF;
  bool (*layout_fits)(std::span<const std::uint8_t> head, std::uint64_t file_size) = nullptr;
  // How many first bytes `layout_fits` looks at for a file that begins
  // with `first` (the version-3 fixed part or less), when that can be
  // more than the kind's fixed part.
  std::size_t (*bytes_read)(std::span<const std::uint8_t> first, std::uint64_t file_size) = nullptr;
};

// Both drivers read every kind: the program reads only the header and the
// descriptors.
struct TableKind {
  Recogniser recogniser;
  std::string_view name;  // "dBASE III, no memo", "Visual FoxPro", ...
  MemoRule memo = MemoRule::None;
  TypeSet types = TypeSet::Dbase;
  Geometry geometry = kVersion3Geometry;
  // Bit 0x01 of the table flags marks a production MDX of the table's name
  // (dBASE); in the FoxPro kinds the bit means a structural CDX.
  bool production_flag = false;
};

// Every kind, in the order they are tried: a kind whose recogniser needs
// more than the version byte stands before the kinds it shares that byte
// with.
std::span<const TableKind> table_kinds();

// How many of a table file's first bytes the kinds' recognisers and header
// layouts need at most.
std::size_t head_bytes();

// How many first bytes recognise_kind needs for a table file that begins
// with `first` (its version-3 fixed part, or the whole file when shorter):
// what the kinds its first byte may be need, or more where a recogniser
// looks further, so that the kind is the same whether the whole file or
// only this much is read.
std::size_t recognition_bytes(std::span<const std::uint8_t> first, std::uint64_t file_size);

// Whether `kind`'s recogniser accepts a table file's first bytes and
// length; never for fewer bytes than the kind's fixed part.
bool recognises(const TableKind& kind, std::span<const std::uint8_t> head, std::uint64_t file_size);

// The first kind that recognises a table file by its first bytes (as many
// as recognition_bytes() asks for, or the whole file when shorter) and its length;
// none when no kind does (such a table is damaged).
const TableKind* recognise_kind(std::span<const std::uint8_t> head, std::uint64_t file_size);

// The memo file's extension for a table of `kind` with these table flags
// (".DBT" or ".FPT"), or an empty text when no memo file belongs to it.
std::string_view memo_extension(const TableKind& kind, std::uint8_t table_flags);

// Every extension a memo rule names.
inline constexpr std::string_view kDbtExtension = ".DBT";
inline constexpr std::string_view kFptExtension = ".FPT";
inline constexpr std::string_view kMemoExtensions[] = {kFptExtension, kDbtExtension};

}  // namespace korvide::table

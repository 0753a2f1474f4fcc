/*
 * Gathers what the field rows leave out: field flags, counters, names as stored, the back link,
 * memo sizes and the .cpg text. The overload taking a file reads the header area and hands it to
 * the one taking bytes, which walks the descriptors and then looks at the memo file. A value that
 * cannot be read stays unset rather than raising an error. read_cpg stands apart and starts from
 * the table's name alone.
 */
#include "table/table_extras.h"

#include <span>

#include "table/byte_cursor.h"
#include "table/database_container.h"
#include "table/dbf_header.h"
#include "table/names.h"

namespace korvide::table {

namespace {

constexpr std::size_t kFlagsOffset = 18;
constexpr std::size_t kNextOffset = 19;
constexpr std::size_t kStepOffset = 23;
constexpr std::uint8_t kSystem = 0x01;
constexpr std::uint8_t kNullable = 0x02;
constexpr std::uint8_t kBinary = 0x04;
constexpr std::uint8_t kAutoincrement = 0x08;
constexpr char kAutoincrementType = '+';
constexpr std::uint32_t kDbtBlock = 512;
constexpr std::uint8_t kDbaseIIIWithMemo = 0x83;
// A .cpg holds a code page's name; more than this is not one.
constexpr std::size_t kLongestCpg = 256;

// Each descriptor visited adds a name, but flags are added only for kinds with an autoincrement
// offset or Visual types. For other kinds `out.fields` stays empty while `out.stored_names` fills,
// so check its size before indexing both alike.
void read_descriptors(std::span<const std::uint8_t> area, std::size_t slots, const TableKind& kind,
                      TableExtras& out) {
  const Geometry& g = kind.geometry;
  const bool visual = kind.types == TypeSet::Visual;
  // Kept outside the loop because the back link is sought where the walk stopped: on the
  // terminator, or just past the last slot when the slots ran out first.
  std::size_t at = g.header_bytes;
  for (std::size_t slot = 0; slot < slots; ++slot, at += g.descriptor_bytes) {
    if (at >= area.size() || area[at] == g.terminator) break;
    // A descriptor cut off by the end of the area is dropped whole, its name included.
    if (!range_fits(at, g.descriptor_bytes, area.size())) break;
    out.stored_names.push_back(stored_field_name(area.subspan(at, g.descriptor_bytes), g));
    // Level 7 keeps an autoincrement's next value in the descriptor, and no
    // step; its other fields have no flags.
    if (g.autoincrement_at != kNotStored) {
      // Pushed for fields of other types too, with nothing set, so that entry n still belongs to
      // name n.
      FieldFlags field;
      if (static_cast<char>(area[at + g.type_at]) == kAutoincrementType) {
        ByteCursor cursor(area, at + g.autoincrement_at);
        field.autoincrement = Autoincrement{cursor.u32le(), std::nullopt};
      }
      out.fields.push_back(field);
      continue;
    }
    if (!visual) continue;
    ByteCursor cursor(area, at + kFlagsOffset);
    const std::uint8_t flags = cursor.u8();
    FieldFlags field;
    field.system = (flags & kSystem) != 0;
    field.nullable = (flags & kNullable) != 0;
    field.binary = (flags & kBinary) != 0;
    if (flags & kAutoincrement) {
      cursor.seek(at + kNextOffset);
      const std::uint32_t next = cursor.u32le();
      cursor.seek(at + kStepOffset);
      field.autoincrement = Autoincrement{next, cursor.u8()};
    }
    out.fields.push_back(field);
  }
  // The link stands after the terminator, when the header leaves room for it.
  if (visual && at < area.size() && area[at] == g.terminator)
    out.back_link = back_link(area.subspan(at + 1));
}

// A version 0x83 table gets 512 without its memo being read; otherwise a memo too short for the
// size bytes gives no value.
std::optional<std::uint32_t> block_size(platform::File& memo, const TableKind& kind,
                                        std::uint8_t version) {
  FileBytes bytes(memo);
  const bool fpt = kind.memo == MemoRule::Fpt || kind.memo == MemoRule::FptByFlag;
  if (!fpt && version == kDbaseIIIWithMemo) return kDbtBlock;
  const std::optional<std::vector<std::uint8_t>> head = bytes.read(0, fpt ? 8 : 22);
  if (!head) return std::nullopt;
  ByteCursor cursor(*head);
  if (fpt) {
    cursor.seek(6);
    // Read in its own statement because C++ does not fix the order of two calls joined by "|".
    // Bytes 0x02 0x00 give 2 * 256 + 0 = 512.
    const std::uint32_t high = cursor.u8();
    return (high << 8) | cursor.u8();
  }
  cursor.seek(20);
  const std::uint16_t size = cursor.u16le();
  return size == 0 ? kDbtBlock : size;
}

}  // namespace

TableExtras read_table_extras(platform::File& table, const DbfHeader& header, const TableKind& kind,
                              platform::File* memo) {
  FileBytes bytes(table);
  // The header length is capped at the file's size, so a file cut short within its header still
  // yields its complete descriptors.
  const std::size_t length =
      static_cast<std::size_t>(std::min<std::uint64_t>(header.header_length, bytes.size()));
  const std::optional<std::vector<std::uint8_t>> area = bytes.read(0, length);
  return read_table_extras(
      area ? std::span<const std::uint8_t>(*area) : std::span<const std::uint8_t>(), header, kind,
      memo);
}

TableExtras read_table_extras(std::span<const std::uint8_t> header_bytes, const DbfHeader& header,
                              const TableKind& kind, platform::File* memo) {
  TableExtras out;
  if (!header_bytes.empty()) {
    read_descriptors(header_bytes, descriptor_slots(header, kind), kind, out);
  }
  // Does not depend on the header bytes: the memo's sizes are filled in even when those are empty.
  if (memo != nullptr) {
    out.memo_size = memo->size();
    out.memo_block_size = block_size(*memo, kind, header.version);
  }
  return out;
}

std::optional<std::string> read_cpg(platform::FileSystem& files, std::string_view table_file) {
  const std::string name = with_extension(table_file, ".CPG");
  // Asked first, so that a table without one costs no failed open.
  if (!files.exists(name)) return std::nullopt;
  platform::OpenResult cpg = files.open_shared(name);
  if (!cpg.file || !cpg.file->is_regular()) return std::nullopt;
  FileBytes bytes(*cpg.file);
  const std::vector<std::uint8_t> head = bytes.head(kLongestCpg);
  std::string text(head.begin(), head.end());
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.back())) text.pop_back();
  // Blanks inside the text stay: " ISO 8859-1" with a line end becomes "ISO 8859-1". Text of
  // blanks alone was already emptied by the loop above.
  std::size_t start = 0;
  while (start < text.size() && blank(text[start])) ++start;
  text.erase(0, start);
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace korvide::table

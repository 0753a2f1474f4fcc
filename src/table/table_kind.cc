#include "table/table_kind.h"

#include <algorithm>

namespace korvide::table {
namespace {

constexpr std::uint8_t kVisualMemoFlag = 0x02;

// dBASE II shares its version byte with FoxBASE, whose tables carry the
// version-3 header: the version-3 reading is taken when its header length
// is sound (past the fixed part, within the file, the descriptors ended by
// their terminator before it), the dBASE II one only when its 16-byte
// descriptors end within its 521 bytes and their widths add up to the
// record length.
std::size_t u16_at(std::span<const std::uint8_t> head, std::size_t at) {
  if (at + 1 >= head.size()) return 0;
  return static_cast<std::size_t>(head[at]) | (static_cast<std::size_t>(head[at + 1]) << 8);
}

// The version-3 header length, as bytes 8-9 give it, when the dBASE II
// rule below would look for that header's terminator.
std::size_t version3_length(std::span<const std::uint8_t> head, std::uint64_t file_size) {
  const std::size_t length = u16_at(head, 8);
  return length > 32 && length <= file_size ? length : 0;
}

bool dbase2_layout_fits(std::span<const std::uint8_t> head, std::uint64_t file_size) {
  const auto u16 = [&](std::size_t at) { return u16_at(head, at); };
  const std::size_t v3_length = version3_length(head, file_size);
  for (std::size_t at = 32; at < v3_length && at < head.size(); at += 32)
    if (head[at] == 0x0D) return false;
  const Geometry& g = kDbase2Geometry;
  std::size_t widths = 1;
  for (std::size_t at = g.header_bytes; at < g.header.fixed_header_length && at < head.size();
       at += g.descriptor_bytes) {
    if (head[at] == g.terminator) return at > g.header_bytes && widths == u16(6);
    if (at + g.descriptor_bytes > head.size()) return false;
    widths += head[at + g.width_at];
  }
  return false;
}

constexpr TableKind kKinds[] = {
    {{0x02, 0xFF, dbase2_layout_fits, version3_length},
     "dBASE II",
     MemoRule::None,
     TypeSet::Dbase,
     kDbase2Geometry,
     false},
    // Level 7 by the low three bits, whatever the memo bits above them say.
    {{0x84, 0x87}, "dBASE 7 with memo", MemoRule::Dbt, TypeSet::Level7, kLevel7Geometry, true},
    {{0x04, 0x07}, "dBASE 7", MemoRule::None, TypeSet::Level7, kLevel7Geometry, true},
    {{0x02}, "FoxBASE", MemoRule::None, TypeSet::Dbase, kVersion3Geometry, false},
    {{0xFB}, "FoxBASE", MemoRule::None, TypeSet::Dbase, kVersion3Geometry, false},
    {{0x03}, "dBASE III, no memo", MemoRule::None, TypeSet::Dbase, kVersion3Geometry, true},
    {{0x06}, "FoxPro, no memo", MemoRule::None, TypeSet::Dbase, kVersion3Geometry, false},
    {{0x83}, "dBASE III with memo", MemoRule::Dbt, TypeSet::Dbase, kVersion3Geometry, true},
    {{0x43},
     "dBASE IV SQL table, no memo",
     MemoRule::None,
     TypeSet::Dbase,
     kVersion3Geometry,
     true},
    {{0x63},
     "dBASE IV system table, no memo",
     MemoRule::None,
     TypeSet::Dbase,
     kVersion3Geometry,
     true},
    {{0x8B}, "dBASE IV with memo", MemoRule::Dbt, TypeSet::Dbase, kVersion3Geometry, true},
    {{0xCB},
     "dBASE IV SQL table with memo",
     MemoRule::Dbt,
     TypeSet::Dbase,
     kVersion3Geometry,
     true},
    {{0xF5}, "FoxPro 2 with memo", MemoRule::Fpt, TypeSet::Dbase, kVersion3Geometry, false},
    {{0xF6}, "FoxPro 2 with memo", MemoRule::Fpt, TypeSet::Dbase, kVersion3Geometry, false},
    {{0x30}, "Visual FoxPro", MemoRule::FptByFlag, TypeSet::Visual, kVersion3Geometry, false},
    {{0x31},
     "Visual FoxPro with autoincrement",
     MemoRule::FptByFlag,
     TypeSet::Visual,
     kVersion3Geometry,
     false},
    {{0x32},
     "Visual FoxPro with varchar",
     MemoRule::FptByFlag,
     TypeSet::Visual,
     kVersion3Geometry,
     false},
};

// The bytes a kind needs to be told and its header read: the fixed part,
// or the whole header where its length is fixed.
constexpr std::size_t needs(const TableKind& kind) {
  return std::max<std::size_t>(kind.geometry.header_bytes,
                               kind.geometry.header.fixed_header_length);
}

constexpr std::size_t kHeadBytes = [] {
  std::size_t most = 0;
  for (const TableKind& kind : kKinds) most = std::max(most, needs(kind));
  return most;
}();

}  // namespace

std::size_t recognition_bytes(std::span<const std::uint8_t> first, std::uint64_t file_size) {
  if (first.empty()) return 0;
  // Only the kinds the first byte may be, so that a small table is not read
  // past its header.
  std::size_t most = kVersion3Geometry.header_bytes;
  for (const TableKind& kind : kKinds) {
    const Recogniser& r = kind.recogniser;
    if ((first[0] & r.mask) != r.version) continue;
    most = std::max(most, needs(kind));
    if (r.bytes_read != nullptr) most = std::max(most, r.bytes_read(first, file_size));
  }
  return most;
}

bool recognises(const TableKind& kind, std::span<const std::uint8_t> head,
                std::uint64_t file_size) {
  const Recogniser& r = kind.recogniser;
  if (head.empty() || head.size() < kind.geometry.header_bytes) return false;
  if ((head[0] & r.mask) != r.version) return false;
  return r.layout_fits == nullptr || r.layout_fits(head, file_size);
}

std::span<const TableKind> table_kinds() { return kKinds; }

std::size_t head_bytes() { return kHeadBytes; }

const TableKind* recognise_kind(std::span<const std::uint8_t> head, std::uint64_t file_size) {
  for (const TableKind& kind : kKinds)
    if (recognises(kind, head, file_size)) return &kind;
  return nullptr;
}

std::string_view memo_extension(const TableKind& kind, std::uint8_t table_flags) {
  switch (kind.memo) {
    case MemoRule::Dbt: return kDbtExtension;
    case MemoRule::Fpt: return kFptExtension;
    case MemoRule::FptByFlag:
      return (table_flags & kVisualMemoFlag) != 0 ? kFptExtension : std::string_view();
    case MemoRule::None: break;
  }
  return {};
}

}  // namespace korvide::table

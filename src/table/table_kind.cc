#include "table/table_kind.h"

#include <algorithm>

namespace korvide::table {
namespace {

constexpr std::uint8_t kVisualMemoFlag = 0x02;

constexpr TableKind kKinds[] = {
    {{0x02}, "FoxBASE", MemoRule::None, TypeSet::Dbase, kVersion3Geometry},
    {{0xFB}, "FoxBASE", MemoRule::None, TypeSet::Dbase, kVersion3Geometry},
    {{0x03}, "dBASE III, no memo", MemoRule::None, TypeSet::Dbase, kVersion3Geometry},
    {{0x06}, "FoxPro, no memo", MemoRule::None, TypeSet::Dbase, kVersion3Geometry},
    {{0x83}, "dBASE III with memo", MemoRule::Dbt, TypeSet::Dbase, kVersion3Geometry},
    {{0x43}, "dBASE IV SQL table, no memo", MemoRule::None, TypeSet::Dbase, kVersion3Geometry},
    {{0x63}, "dBASE IV system table, no memo", MemoRule::None, TypeSet::Dbase, kVersion3Geometry},
    {{0x8B}, "dBASE IV with memo", MemoRule::Dbt, TypeSet::Dbase, kVersion3Geometry},
    {{0xCB}, "dBASE IV SQL table with memo", MemoRule::Dbt, TypeSet::Dbase, kVersion3Geometry},
    {{0xF5}, "FoxPro 2 with memo", MemoRule::Fpt, TypeSet::Dbase, kVersion3Geometry},
    {{0xF6}, "FoxPro 2 with memo", MemoRule::Fpt, TypeSet::Dbase, kVersion3Geometry},
    {{0x30}, "Visual FoxPro", MemoRule::FptByFlag, TypeSet::Visual, kVersion3Geometry},
    {{0x31},
     "Visual FoxPro with autoincrement",
     MemoRule::FptByFlag,
     TypeSet::Visual,
     kVersion3Geometry},
    {{0x32}, "Visual FoxPro with varchar", MemoRule::FptByFlag, TypeSet::Visual, kVersion3Geometry},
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
    case MemoRule::Dbt: return ".DBT";
    case MemoRule::Fpt: return ".FPT";
    case MemoRule::FptByFlag:
      return (table_flags & kVisualMemoFlag) != 0 ? ".FPT" : std::string_view();
    case MemoRule::None: break;
  }
  return {};
}

}  // namespace korvide::table

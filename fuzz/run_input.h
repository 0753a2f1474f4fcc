// The input of the whole-run target: a scenario, then the table file, then
// the index file beside it. Any bytes decode to some scenario (missing bytes
// count as zero), so the fuzzer may change every part freely.
//
//   0     flags: bits 0-1 the index (0 T.CDX, the structural one; 1 A.CDX,
//         found through the option /nA; 2 T.IDX; 3 T.NTX); bit 2 memo
//         files T.FPT and T.DBT beside the table; bit 3 an earlier list
//         file T.STR; bit 4 the list file takes no more than `write limit`
//         bytes (a full disk); bits 5, 6, 7 another program holds the
//         index, the table, the memo files
//   1     up to four answers to the failure report, two bits each from the
//         low end: 0 Quit, 1 Retry, 2 Default, 3 no more answers. Without
//         bit 2, bit 7 means no memo files at all, and its absence memo
//         files that will not open
//   2-3   write limit (u16 LE)
//   4-6   length of the table file (u24 LE); the index file is the rest
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace korvide::fuzz {

enum class IndexKind : std::uint8_t { StructuralCdx = 0, OtherCdx = 1, Idx = 2, Ntx = 3 };

struct RunInput {
  IndexKind index_kind = IndexKind::StructuralCdx;
  bool memo = false;
  bool old_listing = false;
  std::optional<std::uint16_t> write_limit;
  bool index_held = false;
  bool table_held = false;
  bool memo_held = false;
  std::string answers;  // of 'Q', 'R', 'D'; at most four
  std::string table;
  std::string index;

  std::string index_name() const;          // "T.CDX", "A.CDX", "T.IDX" or "T.NTX"
  std::vector<std::string> words() const;  // the command line
  std::string encode() const;
  static RunInput decode(std::span<const std::uint8_t> bytes);
};

inline constexpr std::size_t kRunInputHead = 7;

}  // namespace korvide::fuzz

/*
 * Converts a RunInput to and from a flat byte string: a seven-byte head, then the table, then the
 * index. encode() and decode() must agree on every bit of the head, so a change to one needs the
 * same change in the other. index_name() and words() turn the index kind into the file name and
 * arguments of the run.
 */
#include "fuzz/run_input.h"

namespace korvide::fuzz {
namespace {

// Indexed by the two-bit answer code; code 3 must be caught before the lookup.
constexpr char kAnswers[] = {'Q', 'R', 'D'};

}  // namespace

std::string RunInput::index_name() const {
  switch (index_kind) {
    case IndexKind::StructuralCdx: return "T.CDX";
    case IndexKind::OtherCdx: return "A.CDX";
    case IndexKind::Idx: return "T.IDX";
    case IndexKind::Ntx: return "T.NTX";
  }
  return "T.CDX";
}

std::vector<std::string> RunInput::words() const {
  if (index_kind == IndexKind::OtherCdx) return {"T", "/nA"};
  return {"T"};
}

std::string RunInput::encode() const {
  std::string out(kRunInputHead, '\0');
  out[0] =
      static_cast<char>(static_cast<unsigned>(index_kind) | (memo ? 0x04 : 0) |
                        (old_listing ? 0x08 : 0) | (write_limit ? 0x10 : 0) |
                        (index_held ? 0x20 : 0) | (table_held ? 0x40 : 0) | (memo_held ? 0x80 : 0));
  // Filled slots are overwritten from the low end: "RD" gives 0xF9.
  unsigned packed = 0xFF;  // every slot "no more answers"
  for (std::size_t i = 0; i < answers.size() && i < 4; ++i) {
    unsigned code = answers[i] == 'R' ? 1 : answers[i] == 'D' ? 2 : 0;
    packed = (packed & ~(3u << (2 * i))) | (code << (2 * i));
  }
  out[1] = static_cast<char>(packed);
  // An absent limit is stored as 0 too; flag 0x10 tells it from a real limit of 0.
  const unsigned limit = write_limit.value_or(0);
  out[2] = static_cast<char>(limit & 0xFF);
  out[3] = static_cast<char>(limit >> 8);
  // A table too long for three bytes is cut, so that the index still starts where the length says.
  const std::size_t length = table.size() < 0xFFFFFF ? table.size() : 0xFFFFFF;
  out[4] = static_cast<char>(length & 0xFF);
  out[5] = static_cast<char>((length >> 8) & 0xFF);
  out[6] = static_cast<char>((length >> 16) & 0xFF);
  return out + table.substr(0, length) + index;
}

RunInput RunInput::decode(std::span<const std::uint8_t> bytes) {
  std::uint8_t head[kRunInputHead] = {};
  for (std::size_t i = 0; i < kRunInputHead && i < bytes.size(); ++i) head[i] = bytes[i];
  RunInput in;
  in.index_kind = static_cast<IndexKind>(head[0] & 0x03);
  in.memo = head[0] & 0x04;
  in.old_listing = head[0] & 0x08;
  if (head[0] & 0x10) in.write_limit = static_cast<std::uint16_t>(head[2] | (head[3] << 8));
  in.index_held = head[0] & 0x20;
  in.table_held = head[0] & 0x40;
  in.memo_held = head[0] & 0x80;
  for (int i = 0; i < 4; ++i) {
    const unsigned code = (head[1] >> (2 * i)) & 3;
    // The first code 3 ends the list, whatever follows: 0x1D gives just "R". A missing byte reads
    // as 0 and gives four 'Q'.
    if (code == 3) break;
    in.answers.push_back(kAnswers[code]);
  }
  const std::span<const std::uint8_t> rest =
      bytes.size() > kRunInputHead ? bytes.subspan(kRunInputHead) : std::span<const std::uint8_t>();
  std::size_t length = head[4] | (head[5] << 8) | (std::size_t{head[6]} << 16);
  // A length beyond the input gives the table everything and leaves the index empty.
  if (length > rest.size()) length = rest.size();
  in.table.assign(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(length));
  in.index.assign(rest.begin() + static_cast<std::ptrdiff_t>(length), rest.end());
  return in;
}

}  // namespace korvide::fuzz

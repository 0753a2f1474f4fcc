// Tables of short constant texts that hold the texts' bytes themselves, not
// pointers to them. A position-independent program relocates every pointer
// of its data when it starts, a table of string_views entry by entry; a
// packed table is ready as it is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace korvide::base {

template <std::size_t Width>
struct PackedText {
  std::array<char, Width> bytes{};
  std::uint8_t size = 0;
  constexpr std::string_view view() const { return {bytes.data(), size}; }
};

// Meant for a constant: a text longer than `Width` makes it fail to compile.
template <std::size_t Width, std::size_t N>
constexpr std::array<PackedText<Width>, N> pack_texts(const std::string_view (&texts)[N]) {
  static_assert(Width <= 255);
  std::array<PackedText<Width>, N> table{};
  for (std::size_t i = 0; i < N; ++i) {
    if (texts[i].size() > Width) throw "a text wider than its table";
    for (const char c : texts[i]) table[i].bytes[table[i].size++] = c;
  }
  return table;
}

}  // namespace korvide::base

/*
 * Two loops, put and get, carry a number of one to four bytes between an integer and a string in
 * either byte order; the exported functions only fix the width and the order. Both loops call need
 * first, so a field that sticks out throws before a byte is changed.
 */
#include "support/byte_fields.h"

#include <stdexcept>

namespace korvide::testing {
namespace {

// Subtracts rather than testing offset + n, which could wrap around; the first test keeps the
// subtraction from going below zero.
void need(const std::string& bytes, std::size_t offset, std::size_t n) {
  if (offset > bytes.size() || n > bytes.size() - offset)
    throw std::out_of_range("a field outside the bytes");
}

// `width` bytes of `value` from `offset`, the lowest first or last.
void put(std::string& bytes, std::size_t offset, std::size_t width, std::uint32_t value,
         bool big_endian) {
  need(bytes, offset, width);
  for (std::size_t i = 0; i < width; ++i) {
    // 0x1234 in two bytes shifts by 0 then 8 and stores 34 12, or big-endian by 8 then 0 and
    // stores 12 34.
    const std::size_t shift = 8 * (big_endian ? width - 1 - i : i);
    bytes[offset + i] = static_cast<char>((value >> shift) & 0xFF);
  }
}

std::uint32_t get(const std::string& bytes, std::size_t offset, std::size_t width,
                  bool big_endian) {
  need(bytes, offset, width);
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    const std::size_t at = offset + (big_endian ? i : width - 1 - i);
    // Without the cast a byte of 0x80 or more could be sign-extended where char is signed, and
    // fill the higher bits.
    value = (value << 8) | static_cast<std::uint8_t>(bytes[at]);
  }
  return value;
}

}  // namespace

void put_u8(std::string& bytes, std::size_t offset, std::uint8_t value) {
  put(bytes, offset, 1, value, false);
}
void put_u16le(std::string& bytes, std::size_t offset, std::uint16_t value) {
  put(bytes, offset, 2, value, false);
}
void put_u32le(std::string& bytes, std::size_t offset, std::uint32_t value) {
  put(bytes, offset, 4, value, false);
}
void put_u32be(std::string& bytes, std::size_t offset, std::uint32_t value) {
  put(bytes, offset, 4, value, true);
}
std::uint16_t get_u16le(const std::string& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(get(bytes, offset, 2, false));
}
std::uint32_t get_u32le(const std::string& bytes, std::size_t offset) {
  return get(bytes, offset, 4, false);
}
std::uint32_t get_u32be(const std::string& bytes, std::size_t offset) {
  return get(bytes, offset, 4, true);
}

}  // namespace korvide::testing

// Bounds-checked reading of index-file bytes. FileBytes fetches exact
// ranges through platform::File, checked against the file's length before
// any read; ByteCursor decodes little- and big-endian values from what was
// fetched, built with shifts, and moves only when the whole value is there.
// Neither ever casts file bytes into a struct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace korvide::table {

// True when [offset, offset + n) lies within [0, size), without overflow.
constexpr bool range_fits(std::uint64_t offset, std::uint64_t n, std::uint64_t size) {
  return offset <= size && n <= size - offset;
}

class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::uint8_t> bytes, std::size_t pos = 0)
      : bytes_(bytes), pos_(pos <= bytes.size() ? pos : bytes.size()) {}

  std::size_t pos() const { return pos_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }

  bool seek(std::size_t pos) {
    if (pos > bytes_.size()) return false;
    pos_ = pos;
    return true;
  }
  bool skip(std::size_t n) {
    if (n > remaining()) return false;
    pos_ += n;
    return true;
  }

  std::optional<std::uint8_t> u8() {
    if (remaining() < 1) return std::nullopt;
    return bytes_[pos_++];
  }
  std::optional<std::uint16_t> u16le() {
    auto v = uint_le(2);
    if (!v) return std::nullopt;
    return static_cast<std::uint16_t>(*v);
  }
  std::optional<std::uint32_t> u32le() {
    auto v = uint_le(4);
    if (!v) return std::nullopt;
    return static_cast<std::uint32_t>(*v);
  }
  std::optional<std::uint32_t> u32be() {
    if (remaining() < 4) return std::nullopt;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | bytes_[pos_ + i];
    pos_ += 4;
    return v;
  }
  // An unsigned little-endian value of 1 to 8 bytes.
  std::optional<std::uint64_t> uint_le(std::size_t width) {
    if (width == 0 || width > 8 || remaining() < width) return std::nullopt;
    std::uint64_t v = 0;
    for (std::size_t i = width; i-- > 0;) v = (v << 8) | bytes_[pos_ + i];
    pos_ += width;
    return v;
  }
  std::optional<std::span<const std::uint8_t>> bytes(std::size_t n) {
    if (n > remaining()) return std::nullopt;
    auto out = bytes_.subspan(pos_, n);
    pos_ += n;
    return out;
  }
  // The text from here up to (not including) the first NUL within the next
  // `limit` bytes; nothing when no NUL ends it there. Moves past the NUL.
  std::optional<std::string> c_string(std::size_t limit) {
    std::size_t end = remaining() < limit ? remaining() : limit;
    for (std::size_t i = 0; i < end; ++i) {
      if (bytes_[pos_ + i] == 0) {
        std::string text(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                         bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + i));
        pos_ += i + 1;
        return text;
      }
    }
    return std::nullopt;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t pos_;
};

// Exact reads from one file whose length is taken once, when reading
// starts, so that every offset is judged against the same length.
class FileBytes {
 public:
  explicit FileBytes(platform::File& file) : file_(file), size_(file.size()) {}

  std::uint64_t size() const { return size_; }
  bool fits(std::uint64_t offset, std::uint64_t n) const { return range_fits(offset, n, size_); }

  // Exactly n bytes at offset, or nothing when the range is not inside the
  // file or the read comes back short. n is the caller's constant, never a
  // value taken from the file.
  std::optional<std::vector<std::uint8_t>> read(std::uint64_t offset, std::size_t n) {
    if (!fits(offset, n)) return std::nullopt;
    std::vector<std::uint8_t> out(n);
    if (file_.read_at(offset, out) != n) return std::nullopt;
    return out;
  }

 private:
  platform::File& file_;
  std::uint64_t size_;
};

}  // namespace korvide::table

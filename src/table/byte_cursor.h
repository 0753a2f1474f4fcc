// Bounds-checked reading of table and index bytes. FileBytes fetches exact
// ranges through platform::File, checked against the file's length before
// any read; ByteCursor decodes little- and big-endian values from what was
// fetched, built with shifts. Neither ever casts file bytes into a struct.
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

// Reads values one after another out of bytes already fetched. There is
// one failing path: a read (or a seek or skip) that does not fit marks the
// cursor bad, gives 0 or an empty text and leaves the position alone; every
// later read does the same. A reader decodes a whole structure and asks
// ok() once, so no single read can go unchecked.
class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::uint8_t> bytes, std::size_t pos = 0)
      : bytes_(bytes), pos_(pos <= bytes.size() ? pos : bytes.size()), ok_(pos <= bytes.size()) {}

  bool ok() const { return ok_; }
  std::size_t pos() const { return pos_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }

  void seek(std::size_t pos) {
    if (fits_at(pos, 0)) pos_ = pos;
  }
  void skip(std::size_t n) {
    if (fits(n)) pos_ += n;
  }

  std::uint8_t u8() { return static_cast<std::uint8_t>(uint_le(1)); }
  std::uint16_t u16le() { return static_cast<std::uint16_t>(uint_le(2)); }
  std::uint32_t u32le() { return static_cast<std::uint32_t>(uint_le(4)); }
  std::uint32_t u32be() {
    if (!fits(4)) return 0;
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | bytes_[pos_ + i];
    pos_ += 4;
    return v;
  }
  // An unsigned little-endian value of 1 to 8 bytes.
  std::uint64_t uint_le(std::size_t width) {
    if (width == 0 || width > 8) ok_ = false;
    if (!fits(width)) return 0;
    std::uint64_t v = 0;
    for (std::size_t i = width; i-- > 0;) v = (v << 8) | bytes_[pos_ + i];
    pos_ += width;
    return v;
  }
  std::span<const std::uint8_t> bytes(std::size_t n) {
    if (!fits(n)) return {};
    auto out = bytes_.subspan(pos_, n);
    pos_ += n;
    return out;
  }
  // The text from here up to (not including) the first NUL within the next
  // `limit` bytes, moving past the NUL. A text that no NUL ends there does
  // not fit.
  std::string c_string(std::size_t limit) {
    if (!ok_) return {};
    const std::size_t end = remaining() < limit ? remaining() : limit;
    for (std::size_t i = 0; i < end; ++i) {
      if (bytes_[pos_ + i] == 0) {
        std::string text(bytes_.begin() + static_cast<std::ptrdiff_t>(pos_),
                         bytes_.begin() + static_cast<std::ptrdiff_t>(pos_ + i));
        pos_ += i + 1;
        return text;
      }
    }
    ok_ = false;
    return {};
  }

 private:
  bool fits(std::size_t n) { return fits_at(pos_, n); }
  bool fits_at(std::size_t at, std::size_t n) {
    if (ok_ && range_fits(at, n, bytes_.size())) return true;
    ok_ = false;
    return false;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_;
  bool ok_;
};

// Exact reads from one file whose length is taken once, when reading
// starts, so that every offset is judged against the same length.
class FileBytes {
 public:
  explicit FileBytes(platform::File& file) : file_(file), size_(file.size()) {}

  std::uint64_t size() const { return size_; }
  bool fits(std::uint64_t offset, std::uint64_t n) const { return range_fits(offset, n, size_); }

  // The first n bytes of the file, or all of them when it is shorter; fewer
  // also when the read comes back short.
  std::vector<std::uint8_t> head(std::size_t n) {
    std::vector<std::uint8_t> out(size_ < n ? static_cast<std::size_t>(size_) : n);
    out.resize(file_.read_at(0, out));
    return out;
  }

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

// A destination for bytes that takes what it can and says what it refused.
// The print device and the console write through it; a short write is a
// result, not an exception, so the caller can retry with what is left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace korvide::platform {

struct WriteResult {
  std::size_t taken = 0;  // bytes the destination accepted, from the start
  int dos_error = 0;      // 0 when every byte was taken
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Hands the bytes to the destination at once (no buffering).
  virtual WriteResult write(std::span<const std::uint8_t> bytes) = 0;

  WriteResult write(std::string_view text) {
    return write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                               text.size()));
  }
};

}  // namespace korvide::platform

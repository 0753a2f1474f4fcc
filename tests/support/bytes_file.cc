/*
 * Reads are served from the string, cut short at its end, and logged; bytes_read and touched
 * answer from that log alone, so clear_reads resets both.
 */
#include "support/bytes_file.h"

#include <cstring>

namespace korvide::testing {

std::size_t BytesFile::read_at(std::uint64_t offset, std::span<std::uint8_t> out) {
  std::size_t got = 0;
  if (offset < bytes_.size()) {
    const std::size_t available = bytes_.size() - static_cast<std::size_t>(offset);
    got = out.size() < available ? out.size() : available;
    if (got != 0) std::memcpy(out.data(), bytes_.data() + offset, got);
  }
  // Logged even when nothing was given: a read past the end appears with got 0.
  reads_.push_back({offset, out.size(), got});
  return got;
}

platform::WriteResult BytesFile::write(std::span<const std::uint8_t> bytes) {
  ++writes_;
  bytes_.append(bytes.begin(), bytes.end());
  return {bytes.size(), 0};
}

std::size_t BytesFile::bytes_read() const {
  std::size_t total = 0;
  for (const ReadEvent& read : reads_) total += read.got;
  return total;
}

bool BytesFile::touched(std::uint64_t offset, std::uint64_t length) const {
  for (const ReadEvent& read : reads_) {
    // Half-open ranges overlap when each starts before the other ends.
    if (read.got > 0 && read.offset < offset + length && offset < read.offset + read.got)
      return true;
  }
  return false;
}

}  // namespace korvide::testing

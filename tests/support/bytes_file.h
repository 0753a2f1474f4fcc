// A platform::File over an in-memory byte string that records every read,
// so a test can prove which parts of an index file a reader looked at (and
// that key pages were never among them).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace korvide::testing {

struct ReadEvent {
  std::uint64_t offset = 0;
  std::size_t asked = 0;
  std::size_t got = 0;
};

class BytesFile : public platform::File {
 public:
  explicit BytesFile(std::string bytes) : bytes_(std::move(bytes)) {}

  std::uint64_t size() override { return bytes_.size(); }
  std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> out) override;
  // Appends; index readers must never call it (writes() tells).
  platform::WriteResult write(std::span<const std::uint8_t> bytes) override;
  using platform::File::write;

  const std::string& bytes() const { return bytes_; }
  // For sweeps that damage or cut one file in place between reads.
  std::string& mutable_bytes() { return bytes_; }
  void clear_reads() { reads_.clear(); }
  const std::vector<ReadEvent>& reads() const { return reads_; }
  std::size_t bytes_read() const;
  std::size_t writes() const { return writes_; }
  // True when some read returned a byte of [offset, offset + length).
  bool touched(std::uint64_t offset, std::uint64_t length) const;

 private:
  std::string bytes_;
  std::vector<ReadEvent> reads_;
  std::size_t writes_ = 0;
};

}  // namespace korvide::testing

// Builds NTX files: a 1024-byte header page (signature, root offset, sizes,
// key expression at 22, unique flag at 278, tag name at 538) followed by one
// root leaf page holding the given key values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvide::testing {

class NtxBuilder {
 public:
  // Stored at 22 with its NUL; at most 255 bytes.
  NtxBuilder& key(std::string expression);
  // Stored at 538: up to 11 bytes, with a NUL when shorter; empty = none.
  NtxBuilder& tag_name(std::string name);
  NtxBuilder& signature(std::uint16_t signature);
  NtxBuilder& key_size(std::uint16_t size);
  NtxBuilder& unique(bool unique = true);
  // Key values of the root page; values[i] belongs to record i + 1.
  NtxBuilder& values(std::vector<std::string> values);

  std::string build() const;

  static constexpr std::size_t kRootPage = 1024;

 private:
  std::string key_ = "NAME";
  std::string tag_name_;
  std::uint16_t signature_ = 6;
  std::uint16_t key_size_ = 10;
  bool unique_ = false;
  std::vector<std::string> values_;
};

}  // namespace korvide::testing

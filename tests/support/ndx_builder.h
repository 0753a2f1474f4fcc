// Builds NDX files: a 512-byte header page (root page, page count, key
// length, keys per page, key type, entry length, unique byte, key
// expression at 24) and one leaf page holding the given key values. Every
// size is derived from the key length unless a test sets it to damage it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvide::testing {

class NdxBuilder {
 public:
  static constexpr std::size_t kPage = 512;

  // Stored at 24 with its NUL.
  NdxBuilder& key(std::string expression);
  // 0 character (the default), 1 numeric; numeric keys are 8 bytes long.
  NdxBuilder& key_type(std::uint16_t type);
  NdxBuilder& key_length(std::uint16_t length);
  // The byte at 23: 0 not unique; writers store 1 or 0x40 for unique.
  NdxBuilder& unique_byte(std::uint8_t value);
  // Key values of the leaf page; values[i] belongs to record i + 1.
  NdxBuilder& values(std::vector<std::string> values);
  // Node pages after the header (default 1: the root leaf at page 1).
  NdxBuilder& node_pages(std::uint32_t pages);
  // Bytes after the expression's NUL, as the writers' leftovers.
  NdxBuilder& leftover(std::string bytes);

  std::string build() const;

 private:
  std::string key_ = "NAME";
  std::uint16_t key_type_ = 0;
  std::optional<std::uint16_t> key_length_;
  std::uint8_t unique_ = 0;
  std::vector<std::string> values_;
  std::uint32_t node_pages_ = 1;
  std::string leftover_;
};

}  // namespace korvide::testing

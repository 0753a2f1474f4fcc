// Builds MDX files as the real writers lay them out: a 544-byte file header,
// the tag table at 544 (its name-ordered threads filled in), one header
// block per tag from page 4 on, then each tag's key blocks (the root first,
// an empty leaf). Every pointer is a 512-byte page number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvide::testing {

struct MdxTag {
  std::string name;
  std::string key;
  std::string for_expr;  // empty: no FOR condition
  bool unique = false;
  bool descending = false;
  char key_type = 'C';
  std::uint16_t key_length = 10;  // 'N' keys are 12 bytes, 'D' keys 8
  std::size_t key_blocks = 1;     // blocks of the tag's tree, the root first
};

class MdxBuilder {
 public:
  static constexpr std::size_t kPage = 512;
  static constexpr std::size_t kTagTable = 544;
  static constexpr std::size_t kEntry = 32;

  MdxBuilder& tag(std::string name, std::string key, std::string for_expr = "");
  MdxBuilder& tag(MdxTag tag);
  // Pages per block (default 2, as in every real file).
  MdxBuilder& block_pages(std::uint16_t pages);
  // The stored file name in the header (default "TABLE").
  MdxBuilder& table_name(std::string name);

  std::string build() const;

  // Where tag i's entry and header block lie in what build() gives.
  std::size_t entry_offset(std::size_t tag) const { return kTagTable + tag * kEntry; }
  std::size_t header_offset(std::size_t tag) const;
  std::size_t root_offset(std::size_t tag) const;
  std::size_t block_bytes() const { return block_pages_ * kPage; }

 private:
  std::uint32_t first_header_page() const;
  std::uint32_t root_page(std::size_t tag) const;

  std::vector<MdxTag> tags_;
  std::uint16_t block_pages_ = 2;
  std::string table_name_ = "TABLE";
};

}  // namespace korvide::testing

// Builds a compact single index: a 1024-byte header (options 0x20, key
// expression at 512) and one key tree. The same layout serves under a .CDX
// name, as some real files do.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/compact_tree.h"

namespace korvide::testing {

struct IdxFile {
  std::string bytes;
  CompactTree tree;
};

class IdxBuilder {
 public:
  IdxBuilder& key(std::string expression);
  IdxBuilder& for_expr(std::string expression);
  // Key values; values[i] belongs to record i + 1.
  IdxBuilder& values(std::vector<std::string> values, std::uint16_t key_length = 10);
  IdxBuilder& unique(bool unique = true);
  IdxBuilder& descending(bool descending = true);
  // Replaces the options byte that would be written (0x20, plus 0x08 with a
  // FOR clause and 0x01 when unique), e.g. 0x00 for a non-compact file.
  IdxBuilder& options(std::uint8_t options);
  IdxBuilder& shape(CompactTreeShape shape);

  std::string build() const { return build_file().bytes; }
  IdxFile build_file() const;

 private:
  std::string key_ = "NAME";
  std::string for_expr_;
  std::vector<std::string> values_;
  std::uint16_t key_length_ = 10;
  bool unique_ = false;
  bool descending_ = false;
  int options_ = -1;
  CompactTreeShape shape_;
};

}  // namespace korvide::testing

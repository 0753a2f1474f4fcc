// Builds real compound CDX files: a directory header at 0, a tag directory
// tree (one root leaf, or chained leaves under interior nodes when there are
// many tags or a small fan-out is asked for), and for every tag, in creation
// order, its own header followed by its own key tree.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/compact_tree.h"

namespace korvide::testing {

struct CdxTag {
  std::string name;      // directory key as stored: blank-padded to 10, case kept
  std::string key;       // key expression, stored byte for byte
  std::string for_expr;  // FOR expression; empty = none
  // The tag's own key values; values[i] belongs to record i + 1.
  std::vector<std::string> values;
  std::uint16_t key_length = 10;
  bool unique = false;
  bool descending = false;
  bool candidate = false;  // options bit 0x04: the tag refuses a second record of a key
};

struct CdxFile {
  std::string bytes;
  CompactTree directory;                   // levels[0] = directory leaves in name order
  std::vector<std::uint32_t> tag_headers;  // in creation order
  std::vector<CompactTree> tag_trees;      // in creation order
};

class CdxBuilder {
 public:
  // Tags are created, that is their headers placed, in the order added.
  CdxBuilder& tag(std::string name, std::string key, std::string for_expr = {});
  CdxBuilder& tag(CdxTag tag);
  // Key values (record i + 1 for values[i]) of the tag added last.
  CdxBuilder& values(std::vector<std::string> values, std::uint16_t key_length = 10);
  // Caps the entries per directory leaf and interior node (0 = as many as fit),
  // so a multi-level directory can be had with few tags.
  CdxBuilder& directory_shape(CompactTreeShape shape);
  // The directory header's options byte (0xE0 as real files write it).
  CdxBuilder& options(std::uint8_t options);

  std::string build() const { return build_file().bytes; }
  CdxFile build_file() const;

 private:
  std::vector<CdxTag> tags_;
  CompactTreeShape shape_;
  std::uint8_t options_ = 0xE0;
};

}  // namespace korvide::testing

// Writing side of the compact index layout, shared by CdxBuilder and
// IdxBuilder: 1024-byte headers and B-trees of 512-byte nodes whose leaves
// use the same bit packing as real files (record, duplicate and trailing
// counts in one little-endian entry, key text stored backwards from the end
// of the node).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvide::testing {

struct CompactKey {
  std::string key;  // padded (or cut) to the tree's key length by the writer
  std::uint32_t record = 0;
};

struct CompactTreeShape {
  std::size_t leaf_keys = 0;      // most entries per leaf; 0 = as many as fit
  std::size_t interior_keys = 0;  // most entries per interior node; 0 = as many as fit
};

struct CompactTree {
  std::uint32_t root = 0;
  // levels[0] = the leaves, left to right; each further level the interior
  // nodes above; levels.back() = {root}.
  std::vector<std::vector<std::uint32_t>> levels;
  std::size_t node_count() const;
};

// Appends the nodes of a B-tree over the entries (sorted here by key, then
// record) to the end of `file`, which is first padded to a 512-byte boundary.
// No entries give one empty root leaf.
CompactTree append_compact_tree(std::string& file, std::vector<CompactKey> entries,
                                std::uint16_t key_length, char pad = ' ',
                                CompactTreeShape shape = {});

// One packed entry of a leaf node, decoded with that node's own masks and
// bit widths; put_leaf_entry packs it back in place (for damage tests).
struct LeafEntry {
  std::uint32_t record = 0;
  std::uint32_t dup = 0;
  std::uint32_t trail = 0;
};
LeafEntry get_leaf_entry(const std::string& file, std::uint32_t leaf, std::size_t index);
void put_leaf_entry(std::string& file, std::uint32_t leaf, std::size_t index,
                    const LeafEntry& entry);

struct CompactHeader {
  std::uint32_t root = 0;
  std::uint16_t key_length = 10;
  std::uint8_t options = 0x20;
  std::uint8_t signature = 1;
  bool descending = false;
  std::string key;       // first text of the expression pool
  std::string for_expr;  // second text; empty = no FOR clause
};

// Writes a 1024-byte header at offset, growing the file as needed. Throws
// std::invalid_argument when the expressions do not fit the 512-byte pool.
void put_compact_header(std::string& file, std::size_t offset, const CompactHeader& header);

}  // namespace korvide::testing

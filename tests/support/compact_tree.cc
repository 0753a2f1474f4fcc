/*
 * append_compact_tree sorts the keys, splits them into leaves, writes those and then stacks
 * interior levels on top until a level has one node, the root. The nodes of a level are reserved
 * together before they are written, so that neighbours can store each other's offsets. The leaf
 * entry functions take the bit widths from the leaf itself, so they need no knowledge of how the
 * tree was built. put_compact_header is separate, and its caller passes it the root the tree
 * returned.
 */
#include "support/compact_tree.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "support/byte_fields.h"

namespace korvide::testing {
namespace {

constexpr std::size_t kNode = 512;
constexpr std::size_t kLeafStart = 24;
constexpr std::size_t kInteriorStart = 12;
// Stands for a missing neighbour in a node's sibling links, and for the mask of a full 32-bit
// record field.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

void grow_to(std::string& file, std::size_t size) {
  if (file.size() < size) file.resize(size, '\0');
}

// Rounds up to a multiple of 512: 513 bytes become 1024, while 512 stay as they are.
void pad_to_node(std::string& file) { grow_to(file, (file.size() + kNode - 1) / kNode * kNode); }

struct LeafPacking {
  unsigned record_bits, dup_bits, trail_bits, entry_bytes;
};

// One packing serves every leaf of the tree, sized by its largest record number. Key length 10
// needs 4 bits each for the duplicate and trailing counts; with records up to 3, which need 2
// bits, the 10 bits round up to 2 bytes and the record field gets the remaining 8 bits.
LeafPacking packing_for(const std::vector<CompactKey>& entries, std::uint16_t key_length) {
  std::uint32_t max_record = 1;
  for (const CompactKey& e : entries) max_record = std::max(max_record, e.record);
  LeafPacking p{};
  p.dup_bits = p.trail_bits = static_cast<unsigned>(std::bit_width(unsigned{key_length}));
  const unsigned record_needed = static_cast<unsigned>(std::bit_width(max_record));
  p.entry_bytes = (record_needed + p.dup_bits + p.trail_bits + 7) / 8;
  p.record_bits = p.entry_bytes * 8 - p.dup_bits - p.trail_bits;
  // Rounding up to whole bytes can leave more than 32 bits for a short key; the surplus high bits
  // of the entry then stay zero.
  if (p.record_bits > 32) p.record_bits = 32;
  return p;
}

// A key of nothing but padding gives its whole length.
std::size_t trailing_pad(const std::string& key, char pad) {
  std::size_t n = 0;
  while (n < key.size() && key[key.size() - 1 - n] == pad) ++n;
  return n;
}

std::size_t common_prefix(const std::string& a, const std::string& b) {
  std::size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  return n;
}

struct Leaf {
  std::vector<CompactKey> entries;
};

// The last entry of a node, which the level above stores next to that node's offset.
struct Summary {
  std::string key;
  std::uint32_t record;
};

// The attributes passed in are 1 for an interior root, 2 for a leaf, 3 for a leaf that is also the
// root and 0 for other interior nodes.
void write_node_head(std::string& file, std::uint32_t at, std::uint16_t attributes,
                     std::size_t count, std::uint32_t left, std::uint32_t right) {
  put_u16le(file, at, attributes);
  put_u16le(file, at + 2, static_cast<std::uint16_t>(count));
  put_u32le(file, at + 4, left);
  put_u32le(file, at + 8, right);
}

}  // namespace

std::size_t CompactTree::node_count() const {
  std::size_t n = 0;
  for (const auto& level : levels) n += level.size();
  return n;
}

CompactTree append_compact_tree(std::string& file, std::vector<CompactKey> entries,
                                std::uint16_t key_length, char pad, CompactTreeShape shape) {
  if (key_length == 0 || kInteriorStart + key_length + 8 > kNode)
    throw std::invalid_argument("key length");
  // Padding or cutting comes before the sort, so that order and shared prefixes are worked out on
  // the keys as stored.
  for (CompactKey& e : entries) e.key.resize(key_length, pad);
  std::sort(entries.begin(), entries.end(), [](const CompactKey& a, const CompactKey& b) {
    return a.key != b.key ? a.key < b.key : a.record < b.record;
  });
  const LeafPacking packing = packing_for(entries, key_length);
  // The duplicate and trailing masks are each written as a single byte, hence at most 8 bits; the
  // second test makes sure that a leaf can hold one whole key.
  if (packing.dup_bits > 8 || kLeafStart + packing.entry_bytes + key_length > kNode) {
    throw std::invalid_argument("key length does not fit a leaf");
  }

  // Fill leaves in key order, each first key stored whole.
  std::vector<Leaf> leaves(1);
  // Bytes taken in the current leaf: the head, then for each entry its packed part and its stored
  // text.
  std::size_t used = kLeafStart;
  for (const CompactKey& e : entries) {
    Leaf& leaf = leaves.back();
    const std::size_t trail = trailing_pad(e.key, pad);
    std::size_t dup = leaf.entries.empty() ? 0 : common_prefix(leaf.entries.back().key, e.key);
    // Padding shared with the previous key counts as trailing only. For "AB" twice at length 10
    // the common prefix is 10 and trail 8, so dup becomes 2 and stored 0; uncapped, the
    // subtraction below would wrap.
    dup = std::min(dup, key_length - trail);
    const std::size_t stored = key_length - dup - trail;
    const bool full = (shape.leaf_keys != 0 && leaf.entries.size() >= shape.leaf_keys) ||
                      used + packing.entry_bytes + stored > kNode;
    if (full && !leaf.entries.empty()) {
      leaves.emplace_back();
      // The entry now comes first in a new leaf, so its size is counted again without a duplicate
      // prefix.
      used = kLeafStart + packing.entry_bytes + (key_length - trail);
    } else {
      used += packing.entry_bytes + stored;
    }
    leaves.back().entries.push_back(e);
  }

  CompactTree tree;
  pad_to_node(file);
  // Reserves zero-filled nodes in a row at the end of the file, which the padding above has
  // brought to a node boundary.
  auto allocate = [&file](std::size_t count) {
    std::vector<std::uint32_t> offsets;
    for (std::size_t i = 0; i < count; ++i) {
      offsets.push_back(static_cast<std::uint32_t>(file.size()));
      grow_to(file, file.size() + kNode);
    }
    return offsets;
  };

  tree.levels.push_back(allocate(leaves.size()));
  const bool single = leaves.size() == 1;
  // One summary per node of the level last written, in the order of that level's offsets.
  std::vector<Summary> below;
  for (std::size_t n = 0; n < leaves.size(); ++n) {
    const std::uint32_t at = tree.levels[0][n];
    const auto& level = tree.levels[0];
    const Leaf& leaf = leaves[n];
    write_node_head(file, at, single ? 3 : 2, leaf.entries.size(), n == 0 ? kNone : level[n - 1],
                    n + 1 == level.size() ? kNone : level[n + 1]);
    // Shifting a 32-bit one by 32 is undefined, so the full mask is chosen separately; 8 record
    // bits give 0xFF.
    const std::uint32_t record_mask =
        packing.record_bits >= 32 ? kNone : (std::uint32_t{1} << packing.record_bits) - 1;
    put_u32le(file, at + 14, record_mask);
    put_u8(file, at + 18, static_cast<std::uint8_t>((1u << packing.dup_bits) - 1));
    put_u8(file, at + 19, static_cast<std::uint8_t>((1u << packing.trail_bits) - 1));
    put_u8(file, at + 20, static_cast<std::uint8_t>(packing.record_bits));
    put_u8(file, at + 21, static_cast<std::uint8_t>(packing.dup_bits));
    put_u8(file, at + 22, static_cast<std::uint8_t>(packing.trail_bits));
    put_u8(file, at + 23, static_cast<std::uint8_t>(packing.entry_bytes));
    // Key text grows down from the node's end while packed entries grow up from byte 24; this is
    // where the text begins so far.
    std::size_t text = kNode;
    const std::string* previous = nullptr;
    for (std::size_t i = 0; i < leaf.entries.size(); ++i) {
      const CompactKey& e = leaf.entries[i];
      const std::size_t trail = trailing_pad(e.key, pad);
      std::size_t dup = previous ? common_prefix(*previous, e.key) : 0;
      dup = std::min(dup, key_length - trail);
      const std::size_t stored = key_length - dup - trail;
      text -= stored;
      file.replace(at + text, stored, e.key, dup, stored);
      // The record takes the lowest bits, then dup, then trail. With 8 record bits and 4 dup bits,
      // record 3, dup 2 and trail 7 give 0x7203, stored as 03 72.
      std::uint64_t packed = e.record | (std::uint64_t{dup} << packing.record_bits) |
                             (std::uint64_t{trail} << (packing.record_bits + packing.dup_bits));
      for (std::size_t b = 0; b < packing.entry_bytes; ++b) {
        put_u8(file, at + kLeafStart + i * packing.entry_bytes + b,
               static_cast<std::uint8_t>(packed >> (8 * b)));
      }
      previous = &e.key;
    }
    // The free bytes between entries and text: one 2-byte entry with 3 bytes of text leaves 509 -
    // 24 - 2 = 483.
    put_u16le(
        file, at + 12,
        static_cast<std::uint16_t>(text - kLeafStart - leaf.entries.size() * packing.entry_bytes));
    // Only the lone leaf of an empty tree has no entries, and the loop over interior levels does
    // not run for a lone leaf, so its summary is not missed.
    if (!leaf.entries.empty())
      below.push_back({leaf.entries.back().key, leaf.entries.back().record});
  }

  const std::size_t width = key_length + 8u;
  std::size_t fanout = (kNode - kInteriorStart) / width;
  if (shape.interior_keys != 0) fanout = std::min(fanout, shape.interior_keys);
  // With one entry per node a level would be as long as the one below it and the loop would not
  // end. The test applies to single-leaf trees too, so the longest key is 242 bytes: 500 / 250 is
  // 2, but 500 / 251 is 1.
  if (fanout < 2) throw std::invalid_argument("interior nodes must hold two entries");
  while (tree.levels.back().size() > 1) {
    const std::vector<std::uint32_t>& children = tree.levels.back();
    // Rounds up, so 28 children at a fan-out of 27 make two nodes, the second with one entry.
    const std::size_t groups = (children.size() + fanout - 1) / fanout;
    std::vector<std::uint32_t> level = allocate(groups);
    std::vector<Summary> summaries;
    for (std::size_t g = 0; g < groups; ++g) {
      const std::uint32_t at = level[g];
      const std::size_t first = g * fanout;
      const std::size_t count = std::min(fanout, children.size() - first);
      write_node_head(file, at, groups == 1 ? 1 : 0, count, g == 0 ? kNone : level[g - 1],
                      g + 1 == groups ? kNone : level[g + 1]);
      for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = at + kInteriorStart + i * width;
        // Interior entries hold the whole key, then the record and the child's offset, both
        // highest byte first, unlike the numbers in the leaves.
        file.replace(entry, key_length, below[first + i].key);
        put_u32be(file, entry + key_length, below[first + i].record);
        put_u32be(file, entry + key_length + 4, children[first + i]);
      }
      // Entries are sorted, so the last child's summary is also the highest key under this node.
      summaries.push_back(below[first + count - 1]);
    }
    below = std::move(summaries);
    // Added only now because children refers into tree.levels, and growing that vector may move
    // what it refers to.
    tree.levels.push_back(std::move(level));
  }
  tree.root = tree.levels.back().front();
  return tree;
}

// The index is not compared with the leaf's entry count; at() throws only when a byte lies outside
// the file.
LeafEntry get_leaf_entry(const std::string& file, std::uint32_t leaf, std::size_t index) {
  const unsigned record_bits = static_cast<std::uint8_t>(file.at(leaf + 20));
  const unsigned dup_bits = static_cast<std::uint8_t>(file.at(leaf + 21));
  const unsigned trail_bits = static_cast<std::uint8_t>(file.at(leaf + 22));
  const std::size_t width = static_cast<std::uint8_t>(file.at(leaf + 23));
  std::uint64_t packed = 0;
  // The entry is stored lowest byte first, so it is put together from its last byte down.
  for (std::size_t b = width; b-- > 0;) {
    packed =
        (packed << 8) | static_cast<std::uint8_t>(file.at(leaf + kLeafStart + index * width + b));
  }
  auto field = [](std::uint64_t v, unsigned bits) {
    return static_cast<std::uint32_t>(v & ((std::uint64_t{1} << bits) - 1));
  };
  return {field(packed, record_bits), field(packed >> record_bits, dup_bits),
          field(packed >> (record_bits + dup_bits), trail_bits)};
}

// Each value must fit its field's width, since larger ones spill into the next field. The stored
// key text and the free count stay as they were.
void put_leaf_entry(std::string& file, std::uint32_t leaf, std::size_t index,
                    const LeafEntry& entry) {
  const unsigned record_bits = static_cast<std::uint8_t>(file.at(leaf + 20));
  const unsigned dup_bits = static_cast<std::uint8_t>(file.at(leaf + 21));
  const std::size_t width = static_cast<std::uint8_t>(file.at(leaf + 23));
  const std::uint64_t packed = entry.record | (std::uint64_t{entry.dup} << record_bits) |
                               (std::uint64_t{entry.trail} << (record_bits + dup_bits));
  for (std::size_t b = 0; b < width; ++b) {
    put_u8(file, leaf + kLeafStart + index * width + b,
           static_cast<std::uint8_t>(packed >> (8 * b)));
  }
}

void put_compact_header(std::string& file, std::size_t offset, const CompactHeader& header) {
  // Each text is counted with its closing zero, so a 4-byte key with no FOR expression gives 5 and
  // 1, and the second text would start 5 bytes into the pool.
  const std::size_t key_pool = header.key.size() + 1;
  const std::size_t for_pool = header.for_expr.size() + 1;
  if (key_pool + for_pool > 512) throw std::invalid_argument("expressions do not fit the pool");
  grow_to(file, offset + 1024);
  // Clearing the whole header first supplies the zeros that end both texts, as only their
  // characters are copied in.
  file.replace(offset, 1024, 1024, '\0');
  put_u32le(file, offset, header.root);
  put_u32le(file, offset + 4, 0);  // no free list; real files hold 0 here
  put_u32be(file, offset + 8, 1);
  put_u16le(file, offset + 12, header.key_length);
  put_u8(file, offset + 14, header.options);
  put_u8(file, offset + 15, header.signature);
  put_u16le(file, offset + 502, header.descending ? 1 : 0);
  put_u16le(file, offset + 504, static_cast<std::uint16_t>(key_pool));
  put_u16le(file, offset + 506, static_cast<std::uint16_t>(for_pool));
  put_u16le(file, offset + 510, static_cast<std::uint16_t>(key_pool));
  file.replace(offset + 512, header.key.size(), header.key);
  file.replace(offset + 512 + key_pool, header.for_expr.size(), header.for_expr);
}

}  // namespace korvide::testing

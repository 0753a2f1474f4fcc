// Reads the order list of a compact index: a compound CDX (a tag directory
// plus one header per tag) or a compact single index. Only the header at 0,
// the directory nodes and the tag headers are read, never a tag's key pages.
//
// Layout read here (all offsets are byte offsets from the start of the file):
//   header (1024 bytes, at 0 and at every tag-header offset)
//     0  u32 LE  root node          12  u16 LE  key length
//     14 u8      options: 0x01 unique, 0x02 nullable key, 0x04 candidate,
//                0x08 has a FOR condition, 0x20 compact,
//                0x40 compound (tag directory)
//     502 u16 LE 1 = descending
//     512..1023  expression pool: key expression, NUL, FOR expression, NUL
//   node (512 bytes): 0 u16 LE attributes (1 root, 2 leaf), 2 u16 LE key count,
//     4 u32 LE left sibling, 8 u32 LE right sibling (0xFFFFFFFF = none)
//   interior node: from 12, entries of key[key length], record u32 BE, child u32 BE
//   leaf node: 12 u16 LE free bytes (what the entries and the key text leave
//     over), 14 u32 LE record mask, 18 u8 duplicate mask, 19 u8 trailing mask,
//     20/21/22 u8 bit widths of record / duplicate / trailing count,
//     23 u8 bytes per entry; packed entries from 24; key text stored backwards
//     from the node's end, each key repeating `duplicate` leading bytes of the
//     key before it and dropping `trailing` padding bytes.
// In the directory the keys are tag names and the records are the offsets of
// the tags' headers.
#include <algorithm>
#include <set>

#include "table/byte_cursor.h"
#include "table/index_name.h"
#include "table/index_reader.h"

namespace korvide::table {
namespace {

constexpr std::uint64_t kHeaderSize = 1024;
constexpr std::uint64_t kNodeSize = 512;
constexpr std::size_t kPoolOffset = 512;
constexpr std::size_t kPoolSize = 512;
constexpr std::size_t kOptionsOffset = 14;
constexpr std::size_t kDescendingOffset = 502;
constexpr std::uint8_t kUnique = 0x01;
constexpr std::uint8_t kHasFor = 0x08;
constexpr std::uint8_t kNullableKey = 0x02;
constexpr std::uint8_t kCandidate = 0x04;
constexpr std::uint8_t kCompact = 0x20;
constexpr std::uint8_t kCompound = 0x40;
constexpr std::uint16_t kRootNode = 0x01;
constexpr std::uint16_t kLeafNode = 0x02;
constexpr std::uint32_t kNoSibling = 0xFFFFFFFF;
constexpr std::size_t kInteriorStart = 12;
constexpr std::size_t kInteriorEntryExtra = 8;  // record + child
constexpr std::size_t kLeafStart = 24;
constexpr char kKeyPad = ' ';
// A file with a tag directory is a compound index, one without a single
// index, whatever its extension says.
constexpr std::string_view kCompoundKind = "CDX";
constexpr std::string_view kSingleKind = "IDX";

struct HeaderFields {
  std::uint32_t root = 0;
  std::uint16_t key_length = 0;
  std::uint8_t options = 0;
  bool descending = false;
  std::vector<std::uint8_t> bytes;  // the whole header, expression pool included
};

struct DirectoryEntry {
  std::string name;
  std::uint32_t header = 0;
};

// A key must fit at least one interior entry into a node.
bool key_length_fits(std::uint16_t key_length) {
  return key_length >= 1 && kInteriorStart + key_length + kInteriorEntryExtra <= kNodeSize;
}

// As stored, without its padding; the driver raises its letters when it
// lists it (index_format.h), and so do the problems named here.
std::string tag_name_of(const std::string& key) {
  std::string name = cut_order_name(key);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
  return name;
}

std::string hex(std::uint64_t value, int min_digits = 1) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[value & 0x0F]);
    value >>= 4;
  } while (value != 0 || static_cast<int>(digits.size()) < min_digits);
  return "0x" + digits;
}

std::uint64_t low_mask(unsigned bits) {
  return bits >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1;
}

class CompactReader {
 public:
  explicit CompactReader(platform::File& file) : bytes_(file) {}

  IndexReadResult read(std::string_view base_name) {
    // The options byte names the format; a file too short to hold it, or
    // one whose byte has neither compact bit, is some other file.
    std::vector<std::uint8_t> head = bytes_.head(kHeaderSize);
    if (head.size() <= kOptionsOffset)
      return refused(IndexReadStatus::NotThisFormat, "file too short to be an index");
    const std::uint8_t options = head[kOptionsOffset];
    if (!(options & (kCompact | kCompound))) {
      return refused(IndexReadStatus::NotThisFormat,
                     "not a compact index (options byte " + hex(options, 2) + ")");
    }
    if (head.size() < kHeaderSize)
      return refused(IndexReadStatus::Damaged, "file shorter than its header");
    auto header = parse_header(0, std::move(head), "index header");
    if (!header) return refused(IndexReadStatus::Damaged, problem_);
    std::vector<IndexOrder> orders;
    if (header->options & kCompound) {
      if (!read_compound(*header, orders)) return refused(IndexReadStatus::Damaged, problem_);
      return read_as(kCompoundKind, std::move(orders), false);
    }
    OrderName name = order_name(*index_format(kSingleKind), {}, base_name);
    IndexOrder order;
    order.name = std::move(name.name);
    if (!read_tag(*header, "index header", order))
      return refused(IndexReadStatus::Damaged, problem_);
    orders.push_back(std::move(order));
    return read_as(kSingleKind, std::move(orders), name.after_file);
  }

 private:
  bool damage(std::string problem) {
    problem_ = std::move(problem);
    return false;
  }

  // Nodes and headers sit on 512-byte boundaries after the header at 0.
  bool node_offset_ok(std::uint64_t offset, std::uint64_t length) const {
    return offset >= kHeaderSize && offset % kNodeSize == 0 && bytes_.fits(offset, length);
  }

  // A header is read in one piece, fields and expression pool together: one
  // read per tag rather than two.
  std::optional<HeaderFields> read_header(std::uint32_t offset, const std::string& what) {
    auto raw = bytes_.read(offset, kHeaderSize);
    if (!raw) {
      damage("read error at " + hex(offset));
      return std::nullopt;
    }
    return parse_header(offset, std::move(*raw), what);
  }

  std::optional<HeaderFields> parse_header(std::uint32_t offset, std::vector<std::uint8_t> raw,
                                           const std::string& what) {
    ByteCursor cursor(raw);
    HeaderFields fields;
    fields.root = cursor.u32le();
    cursor.seek(12);
    fields.key_length = cursor.u16le();
    fields.options = cursor.u8();
    cursor.seek(kDescendingOffset);
    fields.descending = cursor.u16le() != 0;
    if (!cursor.ok()) {
      damage(what + ": header at " + hex(offset) + " cut short");
      return std::nullopt;
    }
    if ((fields.options & (kCompact | kCompound)) && !key_length_fits(fields.key_length)) {
      damage(what + ": key length " + std::to_string(fields.key_length) + " does not fit a node");
      return std::nullopt;
    }
    if ((fields.options & (kCompact | kCompound)) && !node_offset_ok(fields.root, kNodeSize)) {
      damage(what + ": root " + hex(fields.root) + " is not a node of the file");
      return std::nullopt;
    }
    fields.bytes = std::move(raw);
    return fields;
  }

  // What a tag header (or the header of a single index) says of its order:
  // the key expression, first text of the pool; the FOR condition after it
  // when the options say there is one; the flags.
  bool read_tag(const HeaderFields& header, const std::string& what, IndexOrder& order) {
    ByteCursor cursor(std::span<const std::uint8_t>(header.bytes).subspan(kPoolOffset, kPoolSize));
    order.key = cursor.c_string(kPoolSize);
    if (!cursor.ok()) return damage(what + ": key expression not ended by a NUL");
    if (order.key.empty()) return damage(what + ": empty key expression");
    if (header.options & kHasFor) {
      std::string condition = cursor.c_string(cursor.remaining());
      if (!cursor.ok()) return damage(what + ": FOR expression not ended by a NUL");
      if (!condition.empty()) order.for_expression = std::move(condition);
    }
    order.unique = (header.options & kUnique) != 0;
    order.candidate = (header.options & kCandidate) != 0;
    order.nullable_key = (header.options & kNullableKey) != 0;
    order.descending = header.descending;
    return true;
  }

  bool read_compound(const HeaderFields& header, std::vector<IndexOrder>& orders) {
    std::vector<DirectoryEntry> entries;
    if (!walk_directory(header, entries)) return false;
    std::sort(entries.begin(), entries.end(),
              [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.header < b.header; });
    for (std::size_t i = 1; i < entries.size(); ++i) {
      if (entries[i].header == entries[i - 1].header) {
        return damage("tags " + base::upper_ascii(entries[i - 1].name) + " and " +
                      base::upper_ascii(entries[i].name) + " share one header");
      }
    }
    for (const DirectoryEntry& entry : entries) {
      const std::string what = "tag " + base::upper_ascii(entry.name);
      if (!node_offset_ok(entry.header, kHeaderSize)) {
        return damage(what + ": header " + hex(entry.header) + " is not a header of the file");
      }
      auto tag = read_header(entry.header, what);
      if (!tag) return false;
      if (!(tag->options & kCompact)) return damage(what + ": not a compact tag header");
      IndexOrder order;
      order.name = entry.name;
      if (!read_tag(*tag, what, order)) return false;
      orders.push_back(std::move(order));
    }
    return true;
  }

  struct PendingNode {
    std::uint32_t offset;
    std::size_t depth;
  };
  struct Placed {
    std::uint32_t offset;
    std::uint32_t right;
  };

  // Visits every node of the directory tree once, depth first, left to
  // right. Each node can be reached only once (a node met again is a cycle
  // or a shared child), which also bounds the walk by the file's node count.
  // Afterwards the right-sibling chain of every level must run through that
  // level's nodes in the order of the walk.
  bool walk_directory(const HeaderFields& header, std::vector<DirectoryEntry>& entries) {
    std::set<std::uint32_t> seen{header.root};
    std::vector<PendingNode> pending{{header.root, 0}};
    std::vector<std::vector<Placed>> levels;
    std::optional<std::size_t> leaf_depth;
    while (!pending.empty()) {
      const PendingNode at = pending.back();
      pending.pop_back();
      auto raw = bytes_.read(at.offset, kNodeSize);
      if (!raw) return damage("read error at " + hex(at.offset));
      ByteCursor node(*raw);
      const std::uint16_t attributes = node.u16le();
      const std::uint16_t count = node.u16le();
      node.skip(4);  // left sibling: the right-sibling chain says the same
      const std::uint32_t right = node.u32le();
      if (!node.ok()) return damage("tag directory node " + hex(at.offset) + " cut short");
      const bool is_root = at.depth == 0;
      if (((attributes & kRootNode) != 0) != is_root) {
        return damage(is_root ? "tag directory root not marked as root"
                              : "tag directory node marked as root below the root");
      }
      if (levels.size() <= at.depth) levels.resize(at.depth + 1);
      levels[at.depth].push_back({at.offset, right});
      if (attributes & kLeafNode) {
        if (leaf_depth && *leaf_depth != at.depth)
          return damage("tag directory leaves at different depths");
        leaf_depth = at.depth;
        if (count == 0 && !is_root) return damage("empty tag directory leaf");
        if (!read_leaf(*raw, count, header.key_length, entries)) return false;
      } else {
        if (leaf_depth && at.depth >= *leaf_depth)
          return damage("tag directory leaves at different depths");
        if (count == 0) return damage("empty tag directory interior node");
        const std::size_t width = header.key_length + kInteriorEntryExtra;
        if (count > (kNodeSize - kInteriorStart) / width) {
          return damage("tag directory interior node claims more keys than it can hold");
        }
        std::vector<std::uint32_t> children;
        for (std::size_t i = 0; i < count; ++i) {
          node.seek(kInteriorStart + i * width + header.key_length + 4);
          const std::uint32_t child = node.u32be();
          if (!node.ok()) return damage("tag directory node " + hex(at.offset) + " cut short");
          if (!node_offset_ok(child, kNodeSize)) {
            return damage("tag directory child " + hex(child) + " is not a node of the file");
          }
          if (!seen.insert(child).second)
            return damage("tag directory node " + hex(child) + " reached twice");
          children.push_back(child);
        }
        for (auto it = children.rbegin(); it != children.rend(); ++it)
          pending.push_back({*it, at.depth + 1});
      }
    }
    for (const auto& level : levels) {
      for (std::size_t i = 0; i < level.size(); ++i) {
        const std::uint32_t expected = i + 1 < level.size() ? level[i + 1].offset : kNoSibling;
        if (level[i].right != expected) return damage("tag directory sibling chain broken");
      }
    }
    return true;
  }

  bool read_leaf(const std::vector<std::uint8_t>& raw, std::size_t count, std::uint16_t key_length,
                 std::vector<DirectoryEntry>& entries) {
    ByteCursor node(raw, 12);
    const std::uint16_t free_bytes = node.u16le();
    const std::uint32_t record_mask = node.u32le();
    const std::uint8_t dup_mask = node.u8();
    const std::uint8_t trail_mask = node.u8();
    const unsigned record_bits = node.u8();
    const unsigned dup_bits = node.u8();
    const unsigned trail_bits = node.u8();
    const std::size_t entry_bytes = node.u8();
    if (!node.ok()) return damage("tag directory leaf cut short");
    if (entry_bytes < 1 || entry_bytes > 8 || record_bits > 32 || dup_bits > 8 || trail_bits > 8 ||
        record_bits + dup_bits + trail_bits > entry_bytes * 8 ||
        record_mask != low_mask(record_bits) || dup_mask != low_mask(dup_bits) ||
        trail_mask != low_mask(trail_bits)) {
      return damage("tag directory leaf with an impossible entry packing");
    }
    if (count > (kNodeSize - kLeafStart) / entry_bytes) {
      return damage("tag directory leaf claims more keys than it can hold");
    }
    const std::size_t entries_end = kLeafStart + count * entry_bytes;
    std::size_t text_start = kNodeSize;
    std::string previous;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t packed = node.uint_le(entry_bytes);
      if (!node.ok()) return damage("tag directory leaf cut short");
      const auto record = static_cast<std::uint32_t>(packed & record_mask);
      const std::size_t dup = (packed >> record_bits) & dup_mask;
      const std::size_t trail = (packed >> (record_bits + dup_bits)) & trail_mask;
      if (dup > previous.size() || dup + trail > key_length) {
        return damage("tag directory leaf entry with impossible key counts");
      }
      const std::size_t stored = key_length - dup - trail;
      if (stored > text_start - entries_end)
        return damage("tag directory key text overruns the entries");
      text_start -= stored;
      std::string key = previous.substr(0, dup);
      key.append(raw.begin() + static_cast<std::ptrdiff_t>(text_start),
                 raw.begin() + static_cast<std::ptrdiff_t>(text_start + stored));
      key.append(trail, kKeyPad);
      std::string name = tag_name_of(key);
      if (name.empty()) return damage("tag with an empty name");
      entries.push_back({std::move(name), record});
      previous = std::move(key);
    }
    // The free-space count is what the entries and their text leave over;
    // a key count that lost or gained entries shows here.
    if (free_bytes != text_start - entries_end)
      return damage("tag directory leaf free-space count does not match its keys");
    return true;
  }

  FileBytes bytes_;
  std::string problem_;
};

}  // namespace

IndexReadResult read_compact_index(platform::File& file, std::string_view base_name) {
  return CompactReader(file).read(base_name);
}

}  // namespace korvide::table

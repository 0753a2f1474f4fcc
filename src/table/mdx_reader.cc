// Reads the order list of a multiple index (MDX) from its file header, its
// tag table and one header per tag; the key pages are never touched.
//
// Every pointer is a 512-byte page number; tag headers and nodes take one
// block of (block size) pages.
//   file header (544 bytes at 0)
//     0  u8      version, 2
//     20 u16 LE  block size in pages    22 u16 LE  block size in bytes
//     25 u8      tag-table slots        26 u8      length of a tag-table entry
//     28 u16 LE  tags in use
//   tag table from 544, one entry per tag in use, in creation order
//     0  u32 LE  page of the tag's header
//     4  tag name, NUL-padded (11 bytes)
//     15 u8      key format as first written (0x08 descending)
//     20 u8      key type 'C', 'N' or 'D'
//   tag header (one block)
//     0  u32 LE  root page              8  u8  key format: 0x40 unique, 0x08 descending
//     9  u8      key type, as in the tag table
//     12 u16 LE  key length             14 u16 LE  keys per node
//     18 u16 LE  key item length: key length + 4, rounded up to 4
//     23 u8      unique when not 0
//     24 key expression up to its NUL, within 221 bytes
//     245 u8     not 0 when the tag has a FOR condition, whose text runs
//                from 762 to its NUL within the block
// The bytes between the used fields hold leftovers of the writer's memory
// in real files and are never read.
#include <algorithm>
#include <set>

#include "table/byte_cursor.h"
#include "table/index_format.h"
#include "table/index_reader.h"

namespace korvide::table {
namespace {

constexpr std::size_t kPageSize = 512;
constexpr std::size_t kFileHeaderSize = 544;
constexpr std::size_t kTagTable = 544;
constexpr std::uint8_t kVersion = 2;
constexpr std::uint16_t kMaxBlockPages = 32;
constexpr std::uint8_t kMaxSlots = 48;
constexpr std::uint8_t kEntryLength = 32;
constexpr std::size_t kTagNameField = 11;
constexpr std::size_t kTableFormatOffset = 15;
constexpr std::size_t kTableKeyTypeOffset = 20;
constexpr std::size_t kKeyField = 221;
constexpr std::size_t kHasForOffset = 245;
constexpr std::size_t kForOffset = 762;
constexpr std::size_t kNodeHeader = 12;   // key count, free page, before the items
constexpr std::size_t kItemOverhead = 4;  // record or child page
constexpr std::uint8_t kUniqueFormat = 0x40;
constexpr std::uint8_t kDescendingFormat = 0x08;
constexpr std::uint16_t kNumericKeyLength = 12;
constexpr std::uint16_t kDateKeyLength = 8;

constexpr std::string_view kKind = "MDX";

IndexReadResult refuse(IndexReadStatus status, std::string problem) {
  return refused(status, std::move(problem));
}

std::size_t round_up_to_4(std::size_t n) { return (n + 3) / 4 * 4; }

struct TagEntry {
  std::string name;
  std::uint32_t header_page = 0;
  std::uint8_t format = 0;
  std::uint8_t key_type = 0;
};

class MdxReader {
 public:
  explicit MdxReader(platform::File& file) : bytes_(file) {}

  IndexReadResult read() {
    // The version and the two spellings of the block size name the format.
    std::vector<std::uint8_t> head = bytes_.head(kFileHeaderSize);
    ByteCursor cursor(head);
    const std::uint8_t version = cursor.u8();
    cursor.seek(20);
    block_pages_ = cursor.u16le();
    const std::uint16_t block_bytes = cursor.u16le();
    if (!cursor.ok() || version != kVersion || block_bytes != block_pages_ * kPageSize) {
      return refuse(IndexReadStatus::NotThisFormat, "not an MDX header");
    }
    if (head.size() < kFileHeaderSize)
      return refuse(IndexReadStatus::Damaged, "file shorter than its header");
    cursor.seek(25);
    const std::uint8_t slots = cursor.u8();
    const std::uint8_t entry_length = cursor.u8();
    cursor.seek(28);
    const std::uint16_t in_use = cursor.u16le();
    if (block_pages_ < 1 || block_pages_ > kMaxBlockPages) {
      return refuse(IndexReadStatus::Damaged,
                    "block of " + std::to_string(block_pages_) + " pages");
    }
    block_bytes_ = block_bytes;
    if (slots < 1 || slots > kMaxSlots || entry_length != kEntryLength) {
      return refuse(IndexReadStatus::Damaged, "tag table of " + std::to_string(slots) +
                                                  " entries of " + std::to_string(entry_length) +
                                                  " bytes");
    }
    if (in_use > slots) {
      return refuse(IndexReadStatus::Damaged, std::to_string(in_use) + " tags in use of " +
                                                  std::to_string(slots) + " tag-table entries");
    }
    tags_end_ = kTagTable + std::size_t{in_use} * kEntryLength;
    if (in_use == 0) return read_as(kKind, {}, false);
    auto table = bytes_.read(kTagTable, tags_end_ - kTagTable);
    if (!table) return refuse(IndexReadStatus::Damaged, "tag table cut short");

    std::vector<TagEntry> entries;
    for (std::size_t i = 0; i < in_use; ++i) {
      std::optional<TagEntry> entry = read_entry(*table, i);
      if (!entry) return refuse(IndexReadStatus::Damaged, problem_);
      entries.push_back(std::move(*entry));
    }
    if (!headers_apart(entries)) return refuse(IndexReadStatus::Damaged, problem_);

    std::vector<IndexOrder> orders;
    for (const TagEntry& entry : entries) {
      std::optional<IndexOrder> order = read_tag(entry);
      if (!order) return refuse(IndexReadStatus::Damaged, problem_);
      orders.push_back(std::move(*order));
    }
    return read_as(kKind, std::move(orders), false);
  }

 private:
  bool damage(std::string problem) {
    problem_ = std::move(problem);
    return false;
  }

  // A block of the file that lies past the header and the tag table.
  bool block_ok(std::uint32_t page) const {
    const std::uint64_t offset = std::uint64_t{page} * kPageSize;
    return offset >= tags_end_ && bytes_.fits(offset, block_bytes_);
  }

  std::optional<TagEntry> read_entry(const std::vector<std::uint8_t>& table, std::size_t i) {
    ByteCursor cursor(table, i * kEntryLength);
    TagEntry entry;
    entry.header_page = cursor.u32le();
    std::span<const std::uint8_t> stored = cursor.bytes(kTagNameField);
    cursor.seek(i * kEntryLength + kTableFormatOffset);
    entry.format = cursor.u8();
    cursor.seek(i * kEntryLength + kTableKeyTypeOffset);
    entry.key_type = cursor.u8();
    if (!cursor.ok()) {
      damage("tag-table entry " + std::to_string(i + 1) + " cut short");
      return std::nullopt;
    }
    for (std::uint8_t c : stored) {
      if (c == 0) break;
      entry.name.push_back(static_cast<char>(c));
    }
    while (!entry.name.empty() && entry.name.back() == ' ') entry.name.pop_back();
    entry.name = order_name(*index_format(kKind), entry.name, {}).name;
    if (entry.name.empty()) {
      damage("tag-table entry " + std::to_string(i + 1) + " without a name");
      return std::nullopt;
    }
    if (!block_ok(entry.header_page)) {
      damage("tag " + entry.name + ": header page " + std::to_string(entry.header_page) +
             " is not a block of the file");
      return std::nullopt;
    }
    return entry;
  }

  // Two tags cannot share a header, nor overlap each other's.
  bool headers_apart(const std::vector<TagEntry>& entries) {
    std::vector<const TagEntry*> by_page;
    by_page.reserve(entries.size());
    for (const TagEntry& e : entries) by_page.push_back(&e);
    std::sort(by_page.begin(), by_page.end(),
              [](const TagEntry* a, const TagEntry* b) { return a->header_page < b->header_page; });
    for (std::size_t i = 1; i < by_page.size(); ++i) {
      if (by_page[i]->header_page - by_page[i - 1]->header_page < block_pages_) {
        return damage("tags " + by_page[i - 1]->name + " and " + by_page[i]->name +
                      " share header pages");
      }
    }
    for (const TagEntry& e : entries) header_pages_.insert(e.header_page);
    return true;
  }

  // A root that is some tag's header block would make that header a node.
  bool root_ok(std::uint32_t root) const {
    if (!block_ok(root)) return false;
    auto above = header_pages_.upper_bound(root);
    if (above != header_pages_.end() && *above - root < block_pages_) return false;
    if (above == header_pages_.begin()) return true;
    return root - *std::prev(above) >= block_pages_;
  }

  std::optional<IndexOrder> read_tag(const TagEntry& entry) {
    const std::string what = "tag " + entry.name;
    // The block size is at most 32 pages (checked above), so this read is
    // bounded whatever the file says.
    auto block = bytes_.read(std::uint64_t{entry.header_page} * kPageSize, block_bytes_);
    if (!block) {
      damage(what + ": header cut short");
      return std::nullopt;
    }
    ByteCursor cursor(*block);
    const std::uint32_t root = cursor.u32le();
    cursor.seek(8);
    const std::uint8_t format = cursor.u8();
    const std::uint8_t key_type = cursor.u8();
    cursor.seek(12);
    const std::uint16_t key_length = cursor.u16le();
    const std::uint16_t keys_per_node = cursor.u16le();
    cursor.seek(18);
    const std::uint16_t item_length = cursor.u16le();
    cursor.seek(23);
    const bool unique_byte = cursor.u8() != 0;
    std::string key = cursor.c_string(kKeyField);
    if (!cursor.ok()) {
      damage(what + ": key expression not ended by a NUL");
      return std::nullopt;
    }
    cursor.seek(kHasForOffset);
    const bool has_for = cursor.u8() != 0;
    if (!cursor.ok()) {
      damage(what + ": header cut short");
      return std::nullopt;
    }
    std::optional<std::string> condition;
    if (has_for) {
      cursor.seek(kForOffset);
      std::string text = cursor.c_string(cursor.remaining());
      if (!cursor.ok()) {
        damage(what + ": FOR expression not ended by a NUL within the block");
        return std::nullopt;
      }
      if (!text.empty()) condition = std::move(text);
    }

    if (!root_ok(root)) {
      damage(what + ": root page " + std::to_string(root) + " is not a node block of the file");
      return std::nullopt;
    }
    if (key_type != entry.key_type || (key_type != 'C' && key_type != 'N' && key_type != 'D')) {
      damage(what + ": key type " + std::to_string(key_type) + " (tag table " +
             std::to_string(entry.key_type) + ")");
      return std::nullopt;
    }
    if (key_length < 1 || (key_type == 'N' && key_length != kNumericKeyLength) ||
        (key_type == 'D' && key_length != kDateKeyLength)) {
      damage(what + ": key length " + std::to_string(key_length) + " for key type " +
             static_cast<char>(key_type));
      return std::nullopt;
    }
    if (item_length != round_up_to_4(key_length + kItemOverhead)) {
      damage(what + ": key item length " + std::to_string(item_length) +
             " does not match key length " + std::to_string(key_length));
      return std::nullopt;
    }
    if (keys_per_node < 1 || keys_per_node > (block_bytes_ - kNodeHeader) / item_length) {
      damage(what + ": " + std::to_string(keys_per_node) + " keys of " +
             std::to_string(item_length) + " bytes do not fit a block");
      return std::nullopt;
    }
    while (!key.empty() && key.back() == ' ') key.pop_back();
    if (key.empty()) {
      damage(what + ": empty key expression");
      return std::nullopt;
    }

    IndexOrder order(entry.name, std::move(key), std::move(condition),
                     (format & kUniqueFormat) != 0 || unique_byte,
                     ((format | entry.format) & kDescendingFormat) != 0);
    order.key_type = key_type == 'C'   ? KeyType::Character
                     : key_type == 'N' ? KeyType::Numeric
                                       : KeyType::Date;
    return order;
  }

  FileBytes bytes_;
  std::uint16_t block_pages_ = 0;
  std::size_t block_bytes_ = 0;
  std::size_t tags_end_ = kFileHeaderSize;
  std::set<std::uint32_t> header_pages_;
  std::string problem_;
};

}  // namespace

IndexReadResult read_mdx(platform::File& file, std::string_view /*base_name*/) {
  return MdxReader(file).read();
}

}  // namespace korvide::table

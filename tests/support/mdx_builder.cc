/*
 * Lays out an MDX file in one zero-filled string and writes the fields into it at fixed offsets.
 * The setters collect tags and sizes, and build() derives the page numbers from them through the
 * same helpers that the public offset methods use, so a test can find and alter a structure in the
 * result. Tags must be complete before offsets are asked for, since each further tag moves the
 * blocks behind the headers.
 */
#include "support/mdx_builder.h"

#include <algorithm>
#include <stdexcept>

#include "support/byte_fields.h"

namespace korvide::testing {

MdxBuilder& MdxBuilder::tag(std::string name, std::string key, std::string for_expr) {
  return tag(MdxTag{std::move(name), std::move(key), std::move(for_expr)});
}
MdxBuilder& MdxBuilder::tag(MdxTag tag) {
  tags_.push_back(std::move(tag));
  return *this;
}
MdxBuilder& MdxBuilder::block_pages(std::uint16_t pages) {
  block_pages_ = pages;
  return *this;
}
MdxBuilder& MdxBuilder::table_name(std::string name) {
  table_name_ = std::move(name);
  return *this;
}

// Rounds the end of the tag table up to a whole page, but not below 4. With 47 tags the table ends
// at 2048, still page 4; with 48 it ends at 2080, so the headers start on page 5.
std::uint32_t MdxBuilder::first_header_page() const {
  const std::size_t table_end = kTagTable + tags_.size() * kEntry;
  return static_cast<std::uint32_t>(std::max<std::size_t>(4, (table_end + kPage - 1) / kPage));
}

std::size_t MdxBuilder::header_offset(std::size_t tag) const {
  return (first_header_page() + tag * block_pages_) * kPage;
}

// The trees follow the headers, in tag order. Three tags with one 2-page block each have headers
// on pages 4, 6 and 8 and roots on 10, 12 and 14. Passing the number of tags gives the page past
// the last tree, here 16, which build() takes as the file's length.
std::uint32_t MdxBuilder::root_page(std::size_t tag) const {
  std::size_t page = first_header_page() + tags_.size() * block_pages_;
  for (std::size_t i = 0; i < tag; ++i) page += tags_[i].key_blocks * block_pages_;
  return static_cast<std::uint32_t>(page);
}

std::size_t MdxBuilder::root_offset(std::size_t tag) const { return root_page(tag) * kPage; }

std::string MdxBuilder::build() const {
  const std::size_t block = block_bytes();
  std::size_t pages = root_page(tags_.size());
  std::string file(pages * kPage, '\0');
  if (table_name_.size() > 16 || tags_.size() > 48) throw std::invalid_argument("MDX header");

  put_u8(file, 0, 2);
  file.replace(1, 3, "\x7a\x0c\x19");  // created 2022-12-25
  file.replace(4, table_name_.size(), table_name_);
  put_u16le(file, 20, block_pages_);
  put_u16le(file, 22, static_cast<std::uint16_t>(block));
  put_u8(file, 24, 1);
  put_u8(file, 25, 48);
  put_u8(file, 26, kEntry);
  put_u16le(file, 28, static_cast<std::uint16_t>(tags_.size()));
  put_u32le(file, 32, static_cast<std::uint32_t>(pages));

  // The threads link the entries into a search tree by name: left, right
  // and parent, 1-based, 0 for none.
  std::vector<std::size_t> left(tags_.size()), right(tags_.size()), parent(tags_.size());
  // Tag 0 is the root of the search tree; an equal name goes right. Names B, A, C give left[0] =
  // 2, right[0] = 3 and parent 1 for the other two.
  for (std::size_t i = 1; i < tags_.size(); ++i) {
    std::size_t at = 0;
    for (;;) {
      std::vector<std::size_t>& side = tags_[i].name < tags_[at].name ? left : right;
      if (side[at] == 0) {
        side[at] = i + 1;
        parent[i] = at + 1;
        break;
      }
      at = side[at] - 1;
    }
  }

  for (std::size_t i = 0; i < tags_.size(); ++i) {
    const MdxTag& t = tags_[i];
    // A key of 220 bytes ends at header + 243, short of the flag written at 245.
    if (t.name.size() > 10 || t.key.size() > 220) throw std::invalid_argument("MDX tag " + t.name);
    const std::size_t entry = entry_offset(i);
    const auto header_page = static_cast<std::uint32_t>(header_offset(i) / kPage);
    put_u32le(file, entry, header_page);
    file.replace(entry + 4, t.name.size(), t.name);
    put_u8(file, entry + 15, 0x10);
    put_u8(file, entry + 16, static_cast<std::uint8_t>(left[i]));
    put_u8(file, entry + 17, static_cast<std::uint8_t>(right[i]));
    put_u8(file, entry + 18, static_cast<std::uint8_t>(parent[i]));
    put_u8(file, entry + 19, 0x02);
    put_u8(file, entry + 20, static_cast<std::uint8_t>(t.key_type));

    const std::size_t header = header_offset(i);
    // Four bytes on top of the key, rounded up to a multiple of 4: key length 10 gives 16, 8 gives
    // 12. A 1024-byte block then holds (1024 - 12) / 16 = 63 items.
    const std::size_t item = (t.key_length + 4u + 3u) / 4u * 4u;
    put_u32le(file, header, root_page(i));
    put_u8(file, header + 8,
           static_cast<std::uint8_t>(0x10 | (t.unique ? 0x40 : 0) | (t.descending ? 0x08 : 0)));
    put_u8(file, header + 9, static_cast<std::uint8_t>(t.key_type));
    put_u16le(file, header + 12, t.key_length);
    put_u16le(file, header + 14, static_cast<std::uint16_t>((block - 12) / item));
    put_u16le(file, header + 18, static_cast<std::uint16_t>(item));
    put_u8(file, header + 20, 1);
    put_u8(file, header + 23, t.unique ? 0x40 : 0);
    file.replace(header + 24, t.key.size(), t.key);
    if (!t.for_expr.empty()) {
      // The extra byte keeps a terminating zero, so a 1024-byte block takes up to 261 characters.
      if (762 + t.for_expr.size() + 1 > block)
        throw std::invalid_argument("MDX FOR expression does not fit the block");
      put_u8(file, header + 245, 1);
      file.replace(header + 762, t.for_expr.size(), t.for_expr);
    }
  }
  return file;
}

}  // namespace korvide::testing

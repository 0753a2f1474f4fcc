/*
 * Chained calls collect the tags, and build_file turns them into bytes. Each attempt reserves room
 * for a guessed number of directory nodes, appends every tag's header and key tree behind it, and
 * builds the directory apart from the header offsets this gave. Once the node count matches the
 * guess, the directory is copied into the reserved room.
 */
#include "support/cdx_builder.h"

#include <stdexcept>

namespace korvide::testing {
namespace {

constexpr std::uint16_t kDirectoryKeyLength = 10;

// 0x60 is set for every tag, so a unique tag with a FOR expression gets 0x69.
std::uint8_t tag_options(const CdxTag& tag) {
  std::uint8_t options = 0x60;
  if (!tag.for_expr.empty()) options |= 0x08;
  if (tag.unique) options |= 0x01;
  if (tag.candidate) options |= 0x04;
  return options;
}

std::string padded(std::string text, std::size_t length) {
  text.resize(length, ' ');
  return text;
}

}  // namespace

CdxBuilder& CdxBuilder::tag(std::string name, std::string key, std::string for_expr) {
  CdxTag t;
  t.name = std::move(name);
  t.key = std::move(key);
  t.for_expr = std::move(for_expr);
  return tag(std::move(t));
}

CdxBuilder& CdxBuilder::tag(CdxTag tag) {
  tags_.push_back(std::move(tag));
  return *this;
}

CdxBuilder& CdxBuilder::values(std::vector<std::string> values, std::uint16_t key_length) {
  if (tags_.empty()) throw std::logic_error("values() before any tag()");
  tags_.back().values = std::move(values);
  tags_.back().key_length = key_length;
  return *this;
}

CdxBuilder& CdxBuilder::directory_shape(CompactTreeShape shape) {
  shape_ = shape;
  return *this;
}

CdxBuilder& CdxBuilder::options(std::uint8_t options) {
  options_ = options;
  return *this;
}

CdxFile CdxBuilder::build_file() const {
  // The directory sits right after the header at 0, as in real files, so
  // the tag headers' offsets depend on its size and its size (through the
  // record width) on those offsets: lay out until the two agree.
  std::size_t directory_nodes = 1;
  for (int attempt = 0; attempt < 16; ++attempt) {
    CdxFile out;
    // With one directory node the first tag header lands at 1536.
    out.bytes.assign(1024 + directory_nodes * 512, '\0');
    for (const CdxTag& tag : tags_) {
      const auto header = static_cast<std::uint32_t>(out.bytes.size());
      out.bytes.resize(out.bytes.size() + 1024, '\0');
      std::vector<CompactKey> keys;
      for (std::size_t i = 0; i < tag.values.size(); ++i) {
        keys.push_back({tag.values[i], static_cast<std::uint32_t>(i + 1)});
      }
      // The tree is appended before its header is written, because the header holds the root's
      // offset.
      CompactTree tree = append_compact_tree(out.bytes, std::move(keys), tag.key_length);
      CompactHeader h;
      h.root = tree.root;
      h.key_length = tag.key_length;
      h.options = tag_options(tag);
      h.descending = tag.descending;
      h.key = tag.key;
      h.for_expr = tag.for_expr;
      put_compact_header(out.bytes, header, h);
      out.tag_headers.push_back(header);
      out.tag_trees.push_back(std::move(tree));
    }

    // The 1024 leading zero bytes give the nodes the offsets they will have in the file, so root
    // and sibling links still hold after the copy.
    std::string directory(1024, '\0');
    std::vector<CompactKey> names;
    for (std::size_t i = 0; i < tags_.size(); ++i) {
      names.push_back({padded(tags_[i].name, kDirectoryKeyLength), out.tag_headers[i]});
    }
    CompactTree tree =
        append_compact_tree(directory, std::move(names), kDirectoryKeyLength, ' ', shape_);
    // A wrong guess puts the tag headers at other offsets, so the whole attempt is dropped and the
    // count just found is tried next.
    if (tree.node_count() != directory_nodes) {
      directory_nodes = tree.node_count();
      continue;
    }
    // This overwrites the first 1024 bytes with zeros, so the directory header has to be written
    // afterwards.
    out.bytes.replace(0, directory.size(), directory);
    CompactHeader h;
    h.root = tree.root;
    h.key_length = kDirectoryKeyLength;
    h.options = options_;
    put_compact_header(out.bytes, 0, h);
    out.directory = std::move(tree);
    return out;
  }
  throw std::logic_error("tag directory layout does not settle");
}

}  // namespace korvide::testing

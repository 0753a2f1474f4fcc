/*
 * Gathers the settings of an index through chained calls that change the builder and hand it back,
 * then lays out the file in memory. The tree is written before the header, because the header must
 * name the tree's root.
 */
#include "support/idx_builder.h"

namespace korvide::testing {

IdxBuilder& IdxBuilder::key(std::string expression) {
  key_ = std::move(expression);
  return *this;
}
IdxBuilder& IdxBuilder::for_expr(std::string expression) {
  for_expr_ = std::move(expression);
  return *this;
}
IdxBuilder& IdxBuilder::values(std::vector<std::string> values, std::uint16_t key_length) {
  values_ = std::move(values);
  key_length_ = key_length;
  return *this;
}
IdxBuilder& IdxBuilder::unique(bool unique) {
  unique_ = unique;
  return *this;
}
IdxBuilder& IdxBuilder::descending(bool descending) {
  descending_ = descending;
  return *this;
}
IdxBuilder& IdxBuilder::options(std::uint8_t options) {
  options_ = options;
  return *this;
}
IdxBuilder& IdxBuilder::shape(CompactTreeShape shape) {
  shape_ = shape;
  return *this;
}

IdxFile IdxBuilder::build_file() const {
  IdxFile out;
  // The header's room is taken first, so that the tree is appended behind it from byte 1024 on.
  out.bytes.assign(1024, '\0');
  std::vector<CompactKey> keys;
  for (std::size_t i = 0; i < values_.size(); ++i)
    keys.push_back({values_[i], static_cast<std::uint32_t>(i + 1)});
  out.tree = append_compact_tree(out.bytes, std::move(keys), key_length_, ' ', shape_);
  CompactHeader h;
  h.root = out.tree.root;
  h.key_length = key_length_;
  std::uint8_t options = 0x20;
  if (!for_expr_.empty()) options |= 0x08;
  if (unique_) options |= 0x01;
  // An options_ of -1 means that no override was set, so options(0x00) still counts as one.
  // Without it, a unique index with a FOR clause gets 0x20 | 0x08 | 0x01 = 0x29.
  h.options = options_ >= 0 ? static_cast<std::uint8_t>(options_) : options;
  h.descending = descending_;
  h.key = key_;
  h.for_expr = for_expr_;
  put_compact_header(out.bytes, 0, h);
  return out;
}

}  // namespace korvide::testing

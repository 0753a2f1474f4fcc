/*
 * Collects index settings through chained setters and lays them out in build() as one byte string,
 * the header page first and zero-filled node pages after it. Nothing is checked until build(),
 * which changes no setting, so one builder can be altered and built again. Key values go into the
 * first node page alone.
 */
#include "support/ndx_builder.h"

#include <stdexcept>

#include "support/byte_fields.h"

namespace korvide::testing {

NdxBuilder& NdxBuilder::key(std::string expression) {
  key_ = std::move(expression);
  return *this;
}
NdxBuilder& NdxBuilder::key_type(std::uint16_t type) {
  key_type_ = type;
  return *this;
}
NdxBuilder& NdxBuilder::key_length(std::uint16_t length) {
  key_length_ = length;
  return *this;
}
NdxBuilder& NdxBuilder::unique_byte(std::uint8_t value) {
  unique_ = value;
  return *this;
}
NdxBuilder& NdxBuilder::values(std::vector<std::string> values) {
  values_ = std::move(values);
  return *this;
}
NdxBuilder& NdxBuilder::node_pages(std::uint32_t pages) {
  node_pages_ = pages;
  return *this;
}
NdxBuilder& NdxBuilder::leftover(std::string bytes) {
  leftover_ = std::move(bytes);
  return *this;
}

std::string NdxBuilder::build() const {
  // A length set by the test wins even over the key type; otherwise type 1 gets 8 bytes and others
  // 10.
  const std::uint16_t key_length = key_length_.value_or(key_type_ == 1 ? 8 : 10);
  // Child, record number and key, rounded up to 4 bytes: a 10-byte key gives 20, so 508 / 20 = 25
  // entries fit.
  const std::size_t entry = (key_length + 8u + 3u) / 4u * 4u;
  const std::size_t per_page = (kPage - 4) / entry;
  if (24 + key_.size() + 1 + leftover_.size() > kPage)
    throw std::invalid_argument("NDX key expression does not fit the header page");
  if (values_.size() > per_page) throw std::invalid_argument("more NDX keys than fit a page");
  if (node_pages_ < 1) throw std::invalid_argument("an NDX has at least one node page");

  std::string file((1 + node_pages_) * kPage, '\0');
  put_u32le(file, 0, 1);
  put_u32le(file, 4, 1 + node_pages_);
  put_u16le(file, 12, key_length);
  put_u16le(file, 14, static_cast<std::uint16_t>(per_page));
  put_u16le(file, 16, key_type_);
  put_u16le(file, 18, static_cast<std::uint16_t>(entry));
  put_u8(file, 23, unique_);
  file.replace(24, key_.size() + 1, key_ + '\0');
  file.replace(24 + key_.size() + 1, leftover_.size(), leftover_);

  // The root leaf: a count, then child 0, record number and key per entry.
  put_u32le(file, kPage, static_cast<std::uint32_t>(values_.size()));
  // Entries keep the order given, unsorted; each child field is left to the zero fill.
  for (std::size_t i = 0; i < values_.size(); ++i) {
    const std::size_t at = kPage + 4 + i * entry;
    put_u32le(file, at + 4, static_cast<std::uint32_t>(i + 1));
    // Cutting and then padding makes every key exactly key_length bytes, so the replace below
    // cannot shift later entries.
    std::string value = values_[i].substr(0, key_length);
    value.resize(key_length, key_type_ == 1 ? '\0' : ' ');
    file.replace(at + 8, key_length, value);
  }
  return file;
}

}  // namespace korvide::testing

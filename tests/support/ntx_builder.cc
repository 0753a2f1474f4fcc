/*
 * Builds a two-page index from chained settings: build() checks the sizes, fills the header, then
 * sorts the padded keys into a single leaf reached through an offset table. Limits are enforced
 * only there, by exception, so the setters may come in any order. The unique flag is merely
 * stored; duplicate values stay in the page.
 */
#include "support/ntx_builder.h"

#include <algorithm>
#include <stdexcept>

#include "support/byte_fields.h"

namespace korvide::testing {

NtxBuilder& NtxBuilder::key(std::string expression) {
  key_ = std::move(expression);
  return *this;
}
NtxBuilder& NtxBuilder::tag_name(std::string name) {
  tag_name_ = std::move(name);
  return *this;
}
NtxBuilder& NtxBuilder::signature(std::uint16_t signature) {
  signature_ = signature;
  return *this;
}
NtxBuilder& NtxBuilder::key_size(std::uint16_t size) {
  key_size_ = size;
  return *this;
}
NtxBuilder& NtxBuilder::unique(bool unique) {
  unique_ = unique;
  return *this;
}
NtxBuilder& NtxBuilder::values(std::vector<std::string> values) {
  values_ = std::move(values);
  return *this;
}

std::string NtxBuilder::build() const {
  // 255 bytes from 22 end at 276, which leaves 277 as the NUL before the unique flag.
  if (key_.size() > 255) throw std::invalid_argument("NTX key expression longer than 255 bytes");
  if (key_size_ == 0 || key_size_ > 250) throw std::invalid_argument("NTX key size");
  // A 10-byte key makes an 18-byte entry: 1022 / (18 + 2) = 51 slots, less the spare one leaves 50
  // keys.
  const std::size_t entry = key_size_ + 8u;
  // The page holds a count, max + 1 entry offsets and max + 1 entries;
  // writers keep the maximum even so a page splits into two halves.
  const std::size_t max_keys = (1022 / (entry + 2) - 1) / 2 * 2;
  if (values_.size() > max_keys) throw std::invalid_argument("more values than one NTX page holds");

  std::string file(2048, '\0');
  put_u16le(file, 0, signature_);
  put_u16le(file, 2, 1);
  put_u32le(file, 4, kRootPage);
  put_u32le(file, 8, 0);
  put_u16le(file, 12, static_cast<std::uint16_t>(entry));
  put_u16le(file, 14, key_size_);
  put_u16le(file, 16, 0);
  put_u16le(file, 18, static_cast<std::uint16_t>(max_keys));
  put_u16le(file, 20, static_cast<std::uint16_t>(max_keys / 2));
  file.replace(22, key_.size(), key_);
  put_u8(file, 278, unique_ ? 1 : 0);
  // As many bytes are replaced as are copied, so the file keeps its length.
  file.replace(538, std::min<std::size_t>(tag_name_.size(), 11), tag_name_, 0, 11);

  std::vector<std::pair<std::string, std::uint32_t>> sorted;
  for (std::size_t i = 0; i < values_.size(); ++i) {
    std::string value = values_[i];
    value.resize(key_size_, ' ');
    sorted.emplace_back(std::move(value), static_cast<std::uint32_t>(i + 1));
  }
  // Sorting follows the padding because cut values can become equal; equal keys then fall in
  // record order.
  std::sort(sorted.begin(), sorted.end());
  const std::size_t first_entry = 2 + 2 * (max_keys + 1);
  put_u16le(file, kRootPage, static_cast<std::uint16_t>(sorted.size()));
  // Offsets count from the page start and are written for unused slots too: with 10-byte keys 104,
  // 122 and so on to 1004.
  for (std::size_t i = 0; i <= max_keys; ++i) {
    const std::size_t at = first_entry + i * entry;
    put_u16le(file, kRootPage + 2 + 2 * i, static_cast<std::uint16_t>(at));
    if (i < sorted.size()) {
      put_u32le(file, kRootPage + at, 0);  // leaf: no child
      put_u32le(file, kRootPage + at + 4, sorted[i].second);
      file.replace(kRootPage + at + 8, key_size_, sorted[i].first);
    }
  }
  return file;
}

}  // namespace korvide::testing

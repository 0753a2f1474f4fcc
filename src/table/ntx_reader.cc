// Reads the one order of an NTX file from its header page; the key pages
// are never touched.
//
// Header page (1024 bytes at offset 0; a file shorter than that is damaged,
// since writers always write the whole page):
//   0    u16 LE  signature: 6, or 3 from an older writer
//   22   key expression, NUL-terminated within 256 bytes
//   278  u8      unique flag (1 = unique)
//   538  tag name, NUL-terminated within 11 bytes (or 11 bytes without NUL)
// The format keeps no FOR condition and no descending flag in these bytes.
#include "table/byte_cursor.h"
#include "table/index_reader.h"

namespace korvide::table {
namespace {

constexpr std::size_t kHeaderSize = 1024;
constexpr std::size_t kSignatureSize = 2;
constexpr std::size_t kKeyOffset = 22;
constexpr std::size_t kKeyField = 256;
constexpr std::size_t kUniqueOffset = 278;
constexpr std::size_t kTagNameOffset = 538;
constexpr std::size_t kTagNameField = 11;
constexpr std::string_view kKind = "NTX";

}  // namespace

IndexReadResult read_ntx(platform::File& file, std::string_view base_name) {
  FileBytes bytes(file);
  // The signature names the format; the rest of the page must be there.
  std::vector<std::uint8_t> header = bytes.head(kHeaderSize);
  if (header.size() < kSignatureSize) {
    return refused(IndexReadStatus::NotThisFormat, "file too short to be an index");
  }
  ByteCursor cursor(header);
  const std::uint16_t signature = cursor.u16le();
  if (signature != 3 && signature != 6) {
    return refused(IndexReadStatus::NotThisFormat,
                   "not an NTX header (signature " + std::to_string(signature) + ")");
  }
  if (header.size() < kHeaderSize) {
    return refused(IndexReadStatus::Damaged, "file shorter than its header");
  }
  cursor.seek(kKeyOffset);
  std::string key = cursor.c_string(kKeyField);
  if (!cursor.ok()) return refused(IndexReadStatus::Damaged, "key expression not ended by a NUL");

  cursor.seek(kUniqueOffset);
  const bool unique = cursor.u8() != 0;
  cursor.seek(kTagNameOffset);
  std::span<const std::uint8_t> stored = cursor.bytes(kTagNameField);
  if (!cursor.ok()) return refused(IndexReadStatus::Damaged, "header fields outside the page");
  std::string tag_name;
  for (std::uint8_t c : stored) {
    if (c == 0) break;
    tag_name.push_back(static_cast<char>(c));
  }

  OrderName name = order_name(*index_format(kKind), tag_name, base_name);
  return read_as(kKind, {IndexOrder(std::move(name.name), std::move(key), std::nullopt, unique)},
                 name.after_file);
}

}  // namespace korvide::table

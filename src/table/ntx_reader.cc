// Reads the one order of an NTX file from its header page; the key pages
// are never touched.
//
// Header page (1024 bytes at offset 0; a file shorter than that is damaged,
// since writers always write the whole page):
//   0    u16 LE  signature: 6, or 3 from an older writer
//   22   key expression, NUL-terminated within 256 bytes
//   538  tag name, NUL-terminated within 11 bytes (or 11 bytes without NUL)
#include "table/byte_cursor.h"
#include "table/index_name.h"
#include "table/index_reader.h"

namespace korvide::table {
namespace {

constexpr std::size_t kHeaderSize = 1024;
constexpr std::size_t kKeyOffset = 22;
constexpr std::size_t kKeyField = 256;
constexpr std::size_t kTagNameOffset = 538;
constexpr std::size_t kTagNameField = 11;

IndexReadResult unreadable(std::string problem) {
  IndexReadResult result;
  result.problem = std::move(problem);
  return result;
}

}  // namespace

IndexReadResult read_ntx(platform::File& file, std::string_view base_name) {
  FileBytes bytes(file);
  auto header = bytes.read(0, kHeaderSize);
  if (!header) return unreadable("file shorter than its header");
  ByteCursor cursor(*header);
  const std::uint16_t signature = *cursor.u16le();
  if (signature != 3 && signature != 6) {
    return unreadable("not an NTX header (signature " + std::to_string(signature) + ")");
  }
  cursor.seek(kKeyOffset);
  auto key = cursor.c_string(kKeyField);
  if (!key) return unreadable("key expression not ended by a NUL");

  cursor.seek(kTagNameOffset);
  std::string tag_name;
  for (std::size_t i = 0; i < kTagNameField; ++i) {
    const std::uint8_t c = *cursor.u8();
    if (c == 0) break;
    tag_name.push_back(static_cast<char>(c));
  }
  IndexReadResult result;
  result.readable = true;
  result.orders.push_back(
      {tag_name.empty() ? order_name_from_base(base_name) : cut_order_name(tag_name), *key});
  return result;
}

}  // namespace korvide::table

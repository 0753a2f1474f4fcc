// Reads the one order of an NDX file from its header page; the key pages
// are never touched.
//
// The file is a run of 512-byte pages, page 0 the header (pointers are page
// numbers, not offsets):
//   0   u32 LE  root page            4   u32 LE  pages in the file
//   12  u16 LE  key length           14  u16 LE  keys per page
//   16  u16 LE  key type: 0 character, 1 numeric (dates too: a double)
//   18  u16 LE  entry length: key length + 8, rounded up to 4
//   23  u8      unique when not 0 (writers store 1 or 0x40)
//   24  key expression up to its NUL, within the page; the bytes after the
//       NUL are whatever the writer's memory held, and are never read.
// Nothing names the format, so the header's sizes must agree with each
// other and with the file before any of it is believed.
#include "table/byte_cursor.h"
#include "table/index_format.h"
#include "table/index_reader.h"

namespace korvide::table {
namespace {

constexpr std::size_t kPageSize = 512;
constexpr std::size_t kKeyOffset = 24;
constexpr std::size_t kUniqueOffset = 23;
constexpr std::size_t kEntryOverhead = 8;  // child page, record number
constexpr std::size_t kPageCountBytes = 4;
constexpr std::uint16_t kNumericKeyLength = 8;

constexpr std::string_view kKind = "NDX";

IndexReadResult damaged(std::string problem) {
  return refused(IndexReadStatus::Damaged, std::move(problem));
}

std::size_t round_up_to_4(std::size_t n) { return (n + 3) / 4 * 4; }

// Text a person typed: no control bytes.
bool printable(const std::string& text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return false;
  }
  return true;
}

}  // namespace

IndexReadResult read_ndx(platform::File& file, std::string_view base_name) {
  FileBytes bytes(file);
  auto page = bytes.read(0, kPageSize);
  if (!page) return damaged("file shorter than its 512-byte header page");
  ByteCursor cursor(*page);
  const std::uint32_t root = cursor.u32le();
  const std::uint32_t pages = cursor.u32le();
  cursor.seek(12);
  const std::uint16_t key_length = cursor.u16le();
  const std::uint16_t keys_per_page = cursor.u16le();
  const std::uint16_t key_type = cursor.u16le();
  const std::uint16_t entry_length = cursor.u16le();
  cursor.seek(kUniqueOffset);
  const bool unique = cursor.u8() != 0;
  std::string key = cursor.c_string(kPageSize - kKeyOffset);
  if (!cursor.ok()) return damaged("key expression not ended by a NUL within the header page");

  // A writer may leave slack after the last page, never fewer bytes.
  if (pages < 2 || !bytes.fits(0, std::uint64_t{pages} * kPageSize)) {
    return damaged("page count " + std::to_string(pages) + " does not fit the file of " +
                   std::to_string(bytes.size()) + " bytes");
  }
  if (root < 1 || root >= pages) {
    return damaged("root page " + std::to_string(root) + " is not a node page of the " +
                   std::to_string(pages) + " pages");
  }
  if (key_type > 1) return damaged("key type " + std::to_string(key_type) + " is neither 0 nor 1");
  if (key_length < 1 || (key_type == 1 && key_length != kNumericKeyLength)) {
    return damaged("key length " + std::to_string(key_length) + " for a " +
                   (key_type == 1 ? "numeric" : "character") + " key");
  }
  if (entry_length != round_up_to_4(key_length + kEntryOverhead)) {
    return damaged("entry length " + std::to_string(entry_length) + " does not match key length " +
                   std::to_string(key_length));
  }
  if (keys_per_page < 1 || keys_per_page > (kPageSize - kPageCountBytes) / entry_length) {
    return damaged(std::to_string(keys_per_page) + " keys of " + std::to_string(entry_length) +
                   " bytes do not fit a page");
  }
  if (!printable(key)) return damaged("key expression holds control bytes");
  // Writers pad the expression with blanks; they are not part of it.
  while (!key.empty() && key.back() == ' ') key.pop_back();
  if (key.empty()) return damaged("empty key expression");

  OrderName name = order_name(*index_format(kKind), {}, base_name);
  IndexOrder order(std::move(name.name), std::move(key), std::nullopt, unique);
  order.key_type = key_type == 1 ? KeyType::Numeric : KeyType::Character;
  return read_as(kKind, {std::move(order)}, name.after_file);
}

}  // namespace korvide::table

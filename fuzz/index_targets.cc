// The index readers on any bytes. Besides not crashing, a reader must never
// write, must read each part of the file a bounded number of times (no walk
// that goes round a cycle), must give a named problem for every refusal,
// and must give the same answer when asked twice.
#include <memory>
#include <string>

#include "fuzz/targets.h"
#include "support/bytes_file.h"
#include "support/forwarding_file_system.h"
#include "table/index_name.h"
#include "table/index_reader.h"

namespace korvide::fuzz {
namespace {

using table::IndexReadResult;

std::string as_string(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

using Reader = IndexReadResult (*)(platform::File&, std::string_view);

// Runs the checks common to all the formats and returns the first result for the caller's own
// checks against the bytes. The reader runs three times, each on a file object of its own, so that
// one run's counts do not mix with another's.
IndexReadResult read_checked(Reader reader, const std::string& bytes, std::string_view base_name) {
  testing::BytesFile file(bytes);
  IndexReadResult result = reader(file, base_name);
  require(file.writes() == 0, "an index reader wrote to the file");
  // Header, each directory node once, each tag header once: never more
  // than about twice the file, whatever its pointers say.
  require(file.bytes_read() <= 3 * bytes.size() + 2048,
          "an index reader read the same bytes over and over");
  require(result.readable() == result.problem.empty(),
          "a refusal without a named problem, or a problem with success");
  // A refusal gives all or nothing: orders found before the trouble must not be handed out.
  if (!result.readable())
    require(result.orders.empty() && !result.format, "a refused file still gave orders");
  for (const table::IndexOrder& order : result.orders) {
    require(!order.name.empty() && order.name.size() <= table::kOrderNameMax,
            "order name empty or too long");
    require(order.key.find('\0') == std::string::npos, "key expression runs past its NUL");
    // A missing FOR expression is told by an empty optional, not by an empty string.
    require(!order.for_expression || (!order.for_expression->empty() &&
                                      order.for_expression->find('\0') == std::string::npos),
            "FOR expression empty or running past its NUL");
  }

  testing::BytesFile again(bytes);
  const IndexReadResult second = reader(again, base_name);
  require(second.status == result.status && second.format == result.format &&
              second.named_after_file == result.named_after_file &&
              second.orders == result.orders && second.problem == result.problem,
          "the same file read twice gave two answers");

  // Cut short by another program while it is read: the length is still
  // the old one, but reads stop at the new end.
  auto shorter = std::make_unique<testing::BytesFile>(bytes);
  // The reference is taken before the pointer moves into `cut`; the object itself stays where it
  // is and lives as long as `cut` does.
  const testing::BytesFile& read_file = *shorter;
  testing::ClaimedSizeFile cut(std::move(shorter), bytes.size() + 4096);
  // The answer is dropped, since a cut file may rightly read differently; the run only has to end
  // without a crash or a write.
  reader(cut, base_name);
  require(read_file.writes() == 0, "an index reader wrote to the file");
  return result;
}

// The cast keeps bytes from 0x80 up from turning negative where char is signed, which would spoil
// the words put together from them. `at` must lie inside the string.
std::uint8_t byte_at(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

// Checks a compact index, single or compound, against its raw header. `expected_single` is the
// order name a single index must get from its file name; a compound one does not use it.
void check_compact(const std::string& bytes, const IndexReadResult& result,
                   std::string_view expected_single) {
  // Only the options byte decides that a file is some other format.
  const bool named = bytes.size() > 14 && (byte_at(bytes, 14) & 0x60) != 0;
  // Either bit of 0x60 is enough to claim the format. A file under 15 bytes has no options byte
  // and is not this format, while one of 100 bytes with the bit set must be refused as something
  // else.
  require((result.status == table::IndexReadStatus::NotThisFormat) == !named,
          "not-this-format decided by something other than the options byte");
  if (!result.readable()) return;
  require(bytes.size() >= 1024, "an index shorter than its header was read");
  const auto options = static_cast<std::uint8_t>(bytes[14]);
  require(result.format->many_orders == ((options & 0x40) != 0),
          "compound format read where options bit 0x40 says otherwise");
  require(result.named_after_file == !result.format->many_orders,
          "a single index not named after its file, or a compound one that is");
  for (const table::IndexOrder& order : result.orders) {
    require(!order.key.empty(), "compact order with an empty key expression");
  }
  if (!result.format->many_orders) {
    require(result.orders.size() == 1 && result.orders[0].name == expected_single,
            "a single index did not give one order named after its file");
    // The text ends at its first NUL. The offset is in range because a readable file was shown
    // above to hold 1,024 bytes.
    require(result.orders[0].key == std::string(bytes.c_str() + 512),
            "single index key is not the pool text at 512");
    const table::IndexOrder& order = result.orders[0];
    const std::uint8_t options = byte_at(bytes, 14);
    require(order.unique == ((options & 0x01) != 0), "unique flag differs from options bit 0x01");
    // Either byte of the word being nonzero means descending, not just the value 1.
    require(order.descending == (byte_at(bytes, 502) != 0 || byte_at(bytes, 503) != 0),
            "descending flag differs from the word at 502");
    const std::string after_key = std::string(bytes.c_str() + 512 + order.key.size() + 1);
    // Both are needed for a FOR expression: options bit 0x08 and some text after the key's NUL.
    // The bit with empty text gives none, and text without the bit is ignored.
    require(order.for_expression ==
                ((options & 0x08) && !after_key.empty() ? std::optional(after_key) : std::nullopt),
            "FOR expression differs from the pool text after the key");
  }
}

}  // namespace

int fuzz_cdx(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = as_string(data, size);
  check_compact(bytes, read_checked(table::read_compact_index, bytes, "T"), "T");
  return 0;
}

// Uses the same reader and checks as fuzz_cdx, but here a single index's name must be put in upper
// case and cut to 10 characters.
int fuzz_idx(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = as_string(data, size);
  // A lower-case base name longer than an order name may be.
  check_compact(bytes, read_checked(table::read_compact_index, bytes, "customers_by_name"),
                "CUSTOMERS_");
  return 0;
}

int fuzz_ntx(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = as_string(data, size);
  const IndexReadResult result = read_checked(table::read_ntx, bytes, "orders_2024");
  // The lengths are spelled out because the second byte is a NUL, which would otherwise end the
  // literal after one byte.
  const bool named = bytes.size() >= 2 && (bytes.substr(0, 2) == std::string("\x03\x00", 2) ||
                                           bytes.substr(0, 2) == std::string("\x06\x00", 2));
  require((result.status == table::IndexReadStatus::NotThisFormat) == !named,
          "not-this-format decided by something other than the signature");
  if (!result.readable()) return 0;
  require(bytes.size() >= 1024, "an NTX shorter than its header page was read");
  const unsigned signature =
      static_cast<std::uint8_t>(bytes[0]) | (static_cast<std::uint8_t>(bytes[1]) << 8);
  require(signature == 3 || signature == 6, "NTX read with a signature other than 3 or 6");
  require(result.format == table::index_format("NTX") && result.orders.size() == 1,
          "NTX gave other than one order");
  require(result.orders[0].key == std::string(bytes.c_str() + 22), "NTX key is not the text at 22");
  const std::string tag = bytes.substr(538, 11);
  // Without a NUL, find gives npos and all 11 bytes are kept; the check below then cuts them to
  // 10. An empty tag falls back to the file's name, "orders_2024" in upper case and cut to
  // "ORDERS_202".
  const std::string stored = tag.substr(0, tag.find('\0'));
  require(result.orders[0].name == (stored.empty() ? "ORDERS_202" : stored.substr(0, 10)),
          "NTX order name is neither the stored tag name nor the file's name");
  // The name decides this, not where it came from: a stored tag that happens to read ORDERS_202
  // counts as named after the file too.
  require(result.named_after_file == (result.orders[0].name == "ORDERS_202"),
          "an NTX order named after its file not said to be, or the other way round");
  require(result.orders[0].unique == (bytes[278] != 0) && !result.orders[0].descending &&
              !result.orders[0].for_expression,
          "NTX flags are not the unique byte at 278 alone");
  return 0;
}

int fuzz_ndx(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = as_string(data, size);
  const IndexReadResult result = read_checked(table::read_ndx, bytes, "orders_2024");
  // No byte names the format: a file it cannot read is a damaged one.
  require(result.status != table::IndexReadStatus::NotThisFormat,
          "an NDX called some other format");
  if (!result.readable()) return 0;
  require(bytes.size() >= 512, "an NDX shorter than its header page was read");
  require(result.format == table::index_format("NDX") && result.named_after_file,
          "an NDX read as another format, or its order not named after its file");
  const auto word = [&](std::size_t at) {
    return static_cast<unsigned>(byte_at(bytes, at) | (byte_at(bytes, at + 1) << 8));
  };
  // The page count is 32 bits, low word first. A count of 3 asks for at least 1,536 bytes, and a
  // longer file is allowed; 64-bit arithmetic keeps the product from wrapping.
  const std::uint64_t pages = word(4) | (std::uint64_t{word(6)} << 16);
  require(pages * 512 <= bytes.size(), "an NDX read whose pages lie past its end");
  require(result.orders.size() == 1 && result.orders[0].name == "ORDERS_202",
          "an NDX did not give one order named after its file");
  const table::IndexOrder& order = result.orders[0];
  std::string key(bytes.c_str() + 24);
  while (!key.empty() && key.back() == ' ') key.pop_back();
  // Only trailing blanks go, so "NAME  " becomes "NAME". A key of nothing but blanks becomes
  // empty, and such a file must be refused.
  require(order.key == key && !key.empty(), "NDX key is not the text at 24 without its blanks");
  require(order.unique == (bytes[23] != 0) && !order.descending && !order.for_expression,
          "NDX flags are not the unique byte at 23 alone");
  // Only the value 1 means numeric; every other value must read as a character key.
  require(order.key_type == (word(16) == 1 ? table::KeyType::Numeric : table::KeyType::Character),
          "NDX key type is not the word at 16");
  return 0;
}

int fuzz_mdx(const std::uint8_t* data, std::size_t size) {
  const std::string bytes = as_string(data, size);
  const IndexReadResult result = read_checked(table::read_mdx, bytes, "orders_2024");
  const auto word = [&](std::size_t at) {
    return static_cast<unsigned>(byte_at(bytes, at) | (byte_at(bytes, at + 1) << 8));
  };
  // Word 22 must be 512 times word 20, as with 1,024 and 2. Zero in both passes this test as well,
  // so such a file may be refused only as damaged. The 24 bytes asked for just cover word 22.
  const bool named = bytes.size() >= 24 && byte_at(bytes, 0) == 2 && word(22) == 512 * word(20);
  require((result.status == table::IndexReadStatus::NotThisFormat) == !named,
          "not-this-format decided by something other than the version and block size");
  if (!result.readable()) return 0;
  require(result.format == table::index_format("MDX") && !result.named_after_file,
          "an MDX read as another format, or its tags named after the file");
  // Equal counts let the loop pair order i with entry i of the tag table.
  require(result.orders.size() == word(28), "MDX orders are not its tags in use");
  for (std::size_t i = 0; i < result.orders.size(); ++i) {
    const table::IndexOrder& order = result.orders[i];
    // Entries are 32 bytes from 544 on, with the name 4 bytes in: the second one's is at 544 + 32
    // + 4 = 580.
    const std::string stored = bytes.substr(544 + 32 * i + 4, 11);
    // Finding the name at position 0 makes this a prefix test, so whatever follows the name in its
    // 11 bytes does not matter.
    require(stored.rfind(order.name, 0) == 0, "MDX order name is not its tag-table entry's");
    require(!order.key.empty() && order.key_type != table::KeyType::Unknown,
            "MDX order without a key or a key type");
  }
  return 0;
}

}  // namespace korvide::fuzz

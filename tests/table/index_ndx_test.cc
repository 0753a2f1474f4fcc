// NDX headers: one order named after the file, its key, key type and unique
// byte; and the headers whose sizes do not hold together, which are damaged
// (the format names itself by no byte, so there is no "other format").
#include <gtest/gtest.h>

#include <functional>

#include "support/byte_fields.h"
#include "support/bytes_file.h"
#include "support/index_order_print.h"
#include "support/ndx_builder.h"
#include "table/index_reader.h"

namespace korvide::table {
namespace {

using testing::BytesFile;
using testing::NdxBuilder;
using testing::put_u16le;
using testing::put_u32le;
using testing::put_u8;

// The BytesFile lasts only for this call, so tests that ask which bytes were touched or written
// keep a file of their own. The default base serves the tests that check only the status, where
// the order's name does not matter.
IndexReadResult read(const std::string& bytes, std::string_view base = "T") {
  BytesFile file(bytes);
  return read_ndx(file, base);
}

TEST(NdxIndex, OneOrderWithItsKeyTypeAndFlag) {
  struct Case {
    const char* what;
    NdxBuilder file;
    const char* base;
    IndexOrder order;
  };
  // The key type is set after construction because the constructor call does not take it. Passing
  // nullopt makes a FOR condition in a result a mismatch.
  auto order = [](const char* name, const char* key, KeyType type, bool unique = false) {
    IndexOrder o(name, key, std::nullopt, unique);
    o.key_type = type;
    return o;
  };
  const Case cases[] = {
      {"character key, name from the file", NdxBuilder().key("upper(name)"), "custname",
       order("CUSTNAME", "upper(name)", KeyType::Character)},
      {"numeric key", NdxBuilder().key("amount").key_type(1), "amt",
       order("AMT", "amount", KeyType::Numeric)},
      {"unique stored as 1", NdxBuilder().key("ID").unique_byte(1), "ids",
       order("IDS", "ID", KeyType::Character, true)},
      {"unique stored as 0x40", NdxBuilder().key("ID").unique_byte(0x40), "ids",
       order("IDS", "ID", KeyType::Character, true)},
      {"trailing blanks are padding", NdxBuilder().key("v1   "), "ndx-char",
       order("NDX-CHAR", "v1", KeyType::Character)},
      {"inner blanks and case kept", NdxBuilder().key("teacherID + classId"), "t",
       order("T", "teacherID + classId", KeyType::Character)},
      {"leftover bytes after the NUL are not read",
       NdxBuilder().key("field1 ").leftover(std::string("\x01\xff garbage", 10)), "t",
       order("T", "field1", KeyType::Character)},
      {"long base name cut to ten", NdxBuilder(), "customer_by_name",
       order("CUSTOMER_B", "NAME", KeyType::Character)},
      {"the largest key a page takes", NdxBuilder().key_length(496), "t",
       order("T", "NAME", KeyType::Character)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case is const, so its builder is copied before the key value is chained on.
    NdxBuilder file = c.file;
    IndexReadResult result = read(file.values({"a"}).build(), c.base);
    ASSERT_TRUE(result.readable()) << result.problem;
    // index_format gives a pointer into the format table, so this compares identity with the
    // table's own row, not equal contents.
    EXPECT_EQ(result.format, index_format("NDX"));
    EXPECT_TRUE(result.named_after_file);
    // Comparing whole vectors also fails on a second order, not just on a wrong first one.
    EXPECT_EQ(result.orders, std::vector<IndexOrder>{c.order});
  }
}

// Only the header page is read, however many key pages follow.
TEST(NdxIndex, ReadsTheHeaderPageAlone) {
  BytesFile file(NdxBuilder().values({"x", "y", "z"}).node_pages(40).build());
  ASSERT_TRUE(read_ndx(file, "T").readable());
  // The range starts right behind the 512-byte header page and runs to the end of the file, so a
  // read of even one byte of a key page fails here.
  EXPECT_FALSE(file.touched(512, file.size() - 512));
  EXPECT_EQ(file.writes(), 0u);
}

struct Damage {
  const char* what;
  std::function<void(std::string&)> apply;
};

TEST(NdxIndex, HeadersThatDoNotHoldTogetherAreDamaged) {
  // The edits hit fixed header offsets: root page at 0, page count at 4, key length at 12, keys
  // per page at 14, key type at 16, entry length at 18, key text at 24. The sound file has the
  // header as page 0 and one key page as page 1, so a count of 3 or a root of 2 already points
  // past the end. The text without a NUL fills 512 - 24 = 488 bytes, up to the page's edge. The
  // blanks are given with their length, 5, so that the NUL behind them is written too.
  const Damage damages[] = {
      {"page count past the end", [](std::string& b) { put_u32le(b, 4, 3); }},
      {"page count of the header alone", [](std::string& b) { put_u32le(b, 4, 1); }},
      {"page count that overflows", [](std::string& b) { put_u32le(b, 4, 0xFFFFFFFF); }},
      {"root at the header page: a loop back to it", [](std::string& b) { put_u32le(b, 0, 0); }},
      {"root past the last page", [](std::string& b) { put_u32le(b, 0, 2); }},
      {"key type 2", [](std::string& b) { put_u16le(b, 16, 2); }},
      {"numeric key not 8 bytes long", [](std::string& b) { put_u16le(b, 16, 1); }},
      {"key length 0", [](std::string& b) { put_u16le(b, 12, 0); }},
      {"entry length not the key length's", [](std::string& b) { put_u16le(b, 18, 24); }},
      {"keys per page 0", [](std::string& b) { put_u16le(b, 14, 0); }},
      {"more keys per page than fit", [](std::string& b) { put_u16le(b, 14, 29); }},
      {"empty key expression", [](std::string& b) { put_u8(b, 24, 0); }},
      {"key expression of blanks", [](std::string& b) { b.replace(24, 5, "    \0", 5); }},
      {"key expression with a control byte", [](std::string& b) { put_u8(b, 25, 0x07); }},
      {"key expression without a NUL in the page",
       [](std::string& b) { b.replace(24, 488, std::string(488, 'k')); }},
  };
  const std::string sound = NdxBuilder().values({"a"}).build();
  // The unedited file must read first, or the cases below could pass for a reason other than their
  // own edit.
  ASSERT_TRUE(read(sound).readable());
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // A fresh copy for each case keeps one edit from adding to the next.
    std::string bytes = sound;
    d.apply(bytes);
    IndexReadResult result = read(bytes);
    EXPECT_EQ(result.status, IndexReadStatus::Damaged);
    // A refused file must yield no partial list: the orders stay empty and the problem text says
    // why.
    EXPECT_TRUE(result.orders.empty());
    EXPECT_FALSE(result.problem.empty());
  }
}

// Cut anywhere: refused until every page the header counts is there.
TEST(NdxIndex, EveryTruncationIsWholeOrRefused) {
  const std::string sound = NdxBuilder().key("first").values({"aa", "bb"}).node_pages(2).build();
  BytesFile file(sound);
  // The test compares before it decrements, so the body sees sound.size() first and 0 last, and
  // the unsigned length never wraps inside it. Going downwards matters because the one buffer is
  // cut in place: growing it again would add zero bytes, not the ones cut off.
  for (std::size_t length = sound.size() + 1; length-- > 0;) {
    file.mutable_bytes().resize(length);
    IndexReadResult result = read_ndx(file, "T");
    // Only the first pass, at full length, may be readable. The key pages are not read, yet losing
    // the last byte of the last one must still be refused, so the page count has to be checked
    // against the file's size.
    ASSERT_EQ(result.readable(), length >= sound.size()) << length << ": " << result.problem;
    if (!result.readable()) {
      // This holds down to length 0, where the NTX and MDX readers answer NotThisFormat instead.
      EXPECT_EQ(result.status, IndexReadStatus::Damaged);
    }
  }
}

}  // namespace
}  // namespace korvide::table

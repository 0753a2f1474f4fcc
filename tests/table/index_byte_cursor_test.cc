// The byte cursor and exact file reads under the table and index readers:
// values in both byte orders, one sticky failing path, ranges judged without
// overflow.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>

#include "support/bytes_file.h"
#include "table/byte_cursor.h"

namespace korvide::table {
namespace {

TEST(ByteCursor, DecodesBothByteOrders) {
  const std::array<std::uint8_t, 8> bytes{0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF, 0x00, 0x80};
  ByteCursor c(bytes);
  EXPECT_EQ(c.u32le(), 0x04030201u);
  EXPECT_EQ(c.u16le(), 0xFFFEu);
  EXPECT_EQ(c.u8(), 0x00u);
  EXPECT_EQ(c.u8(), 0x80u);
  c.seek(0);
  EXPECT_EQ(c.u32be(), 0x01020304u);
  c.seek(1);
  EXPECT_EQ(c.uint_le(3), 0x040302u);
  EXPECT_EQ(c.pos(), 4u);
  c.skip(4);
  EXPECT_EQ(c.pos(), 8u);
  EXPECT_TRUE(c.ok());
}

// Each way of reading past the end marks the cursor bad without moving it,
// and a bad cursor stays bad: later reads that would fit give 0 too, so a
// reader that checks once at the end cannot miss an earlier failure.
TEST(ByteCursor, AReadThatDoesNotFitMarksTheCursorBad) {
  const std::array<std::uint8_t, 3> bytes{'A', 0, 'B'};
  struct Case {
    const char* what;
    std::function<void(ByteCursor&)> read;
  };
  const Case cases[] = {
      {"u32le", [](ByteCursor& c) { EXPECT_EQ(c.u32le(), 0u); }},
      {"u32be", [](ByteCursor& c) { EXPECT_EQ(c.u32be(), 0u); }},
      {"u16le at the last byte",
       [](ByteCursor& c) {
         c.skip(1);
         EXPECT_EQ(c.u16le(), 0u);
       }},
      {"u8 at the end",
       [](ByteCursor& c) {
         c.skip(2);
         EXPECT_EQ(c.u8(), 0u);
       }},
      {"uint_le of 3", [](ByteCursor& c) { EXPECT_EQ(c.uint_le(3), 0u); }},
      {"uint_le of 0", [](ByteCursor& c) { EXPECT_EQ(c.uint_le(0), 0u); }},
      {"uint_le of 9", [](ByteCursor& c) { EXPECT_EQ(c.uint_le(9), 0u); }},
      {"bytes", [](ByteCursor& c) { EXPECT_TRUE(c.bytes(3).empty()); }},
      {"skip", [](ByteCursor& c) { c.skip(3); }},
      {"seek past the end", [](ByteCursor& c) { c.seek(4); }},
      {"seek far", [](ByteCursor& c) { c.seek(std::numeric_limits<std::size_t>::max()); }},
      {"text without its NUL",
       [](ByteCursor& c) {
         c.skip(1);
         EXPECT_EQ(c.c_string(10), "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ByteCursor cursor(bytes, 1);
    c.read(cursor);
    const std::size_t at = cursor.pos();
    EXPECT_FALSE(cursor.ok());
    EXPECT_LE(at, 3u);
    cursor.seek(0);
    EXPECT_EQ(cursor.u8(), 0u);  // 'A' is there, but the cursor is bad
    EXPECT_EQ(cursor.pos(), at);
    EXPECT_FALSE(cursor.ok());
  }
  EXPECT_FALSE(ByteCursor(bytes, 4).ok());
  ByteCursor at_end(bytes, 3);
  EXPECT_TRUE(at_end.ok());
  EXPECT_TRUE(at_end.bytes(0).empty());
  EXPECT_TRUE(at_end.ok());
}

TEST(ByteCursor, CStringNeedsItsNulWithinTheLimit) {
  const std::array<std::uint8_t, 8> bytes{'K', 'E', 'Y', 0, 'X', 'Y', 0, 'Z'};
  ByteCursor c(bytes);
  EXPECT_EQ(c.c_string(4), "KEY");
  EXPECT_EQ(c.pos(), 4u);
  EXPECT_EQ(c.c_string(100), "XY");  // the limit may reach past the bytes
  EXPECT_TRUE(c.ok());
  EXPECT_EQ(c.c_string(100), "");  // runs into the end of the bytes
  EXPECT_FALSE(c.ok());
  EXPECT_EQ(c.pos(), 7u);

  ByteCursor short_limit(bytes);
  EXPECT_EQ(short_limit.c_string(3), "");
  EXPECT_FALSE(short_limit.ok());
  EXPECT_EQ(short_limit.pos(), 0u);
}

TEST(ByteCursor, RangesAreJudgedWithoutOverflow) {
  constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
  EXPECT_TRUE(range_fits(0, 0, 0));
  EXPECT_TRUE(range_fits(10, 0, 10));
  EXPECT_TRUE(range_fits(512, 512, 1024));
  EXPECT_FALSE(range_fits(513, 512, 1024));
  EXPECT_FALSE(range_fits(11, 0, 10));
  EXPECT_FALSE(range_fits(kMax, 2, 1024));  // offset + n wraps to 1
  EXPECT_FALSE(range_fits(2, kMax, 1024));
  EXPECT_FALSE(range_fits(kMax - 1, 4, kMax));
}

TEST(FileBytes, ReadsOnlyWhatLiesInsideTheFile) {
  testing::BytesFile file(std::string(1000, 'x'));
  FileBytes bytes(file);
  EXPECT_EQ(bytes.read(0, 1000)->size(), 1000u);
  EXPECT_FALSE(bytes.read(1, 1000));
  EXPECT_FALSE(bytes.read(0xFFFFFFFFFFFFFF00u, 512));
  EXPECT_EQ(file.reads().size(), 1u);  // refused ranges never reach the file
  EXPECT_EQ(bytes.head(1024).size(), 1000u);
  EXPECT_EQ(bytes.head(10), std::vector<std::uint8_t>(10, 'x'));
  EXPECT_EQ(file.reads().back().asked, 10u);  // never more than the file holds
}

}  // namespace
}  // namespace korvide::table

// The byte cursor and exact file reads under the index readers: values in
// both byte orders, no move on a failed read, ranges judged without
// overflow.
#include <gtest/gtest.h>

#include <array>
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
  ASSERT_TRUE(c.seek(0));
  EXPECT_EQ(c.u32be(), 0x01020304u);
  ASSERT_TRUE(c.seek(1));
  EXPECT_EQ(c.uint_le(3), 0x040302u);
  EXPECT_EQ(c.pos(), 4u);
}

TEST(ByteCursor, AShortReadDoesNotMove) {
  const std::array<std::uint8_t, 3> bytes{'A', 0, 'B'};
  ByteCursor c(bytes, 1);
  EXPECT_FALSE(c.u32le());
  EXPECT_FALSE(c.u32be());
  EXPECT_FALSE(c.uint_le(3));
  EXPECT_FALSE(c.uint_le(0));
  EXPECT_FALSE(c.uint_le(9));
  EXPECT_FALSE(c.bytes(3));
  EXPECT_FALSE(c.skip(3));
  EXPECT_FALSE(c.seek(4));
  EXPECT_EQ(c.pos(), 1u);
  EXPECT_EQ(c.u16le(), 0x4200u);
  EXPECT_FALSE(c.u8());
}

TEST(ByteCursor, CStringNeedsItsNulWithinTheLimit) {
  const std::array<std::uint8_t, 6> bytes{'K', 'E', 'Y', 0, 'X', 'Y'};
  ByteCursor c(bytes);
  EXPECT_FALSE(c.c_string(3));
  EXPECT_EQ(c.pos(), 0u);
  EXPECT_EQ(c.c_string(4), "KEY");
  EXPECT_EQ(c.pos(), 4u);
  EXPECT_FALSE(c.c_string(100));  // runs into the end of the bytes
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
}

}  // namespace
}  // namespace korvide::table

#include "text/cp437.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/cp437.h"

namespace korvide::text {
namespace {

std::string hex(std::string_view bytes) {
  std::string out;
  char cell[4];
  for (char b : bytes) {
    std::snprintf(cell, sizeof cell, "%02X ", static_cast<unsigned char>(b));
    out += cell;
  }
  return out;
}

// The number of characters in well-formed UTF-8; -1 when it is not.
int utf8_characters(std::string_view text) {
  int count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const std::size_t length = lead < 0x80          ? 1
                               : (lead >> 5) == 0x6 ? 2
                               : (lead >> 4) == 0xE ? 3
                                                    : 0;
    if (length == 0 || i + length > text.size()) return -1;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return -1;
    }
    i += length;
  }
  return count;
}

TEST(Cp437, EveryByteIsItsCharacterByTheStandardTableOrItsPicture) {
  const std::vector<testing::ReferenceChar> reference = testing::reference_cp437_table();
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    SCOPED_TRACE("byte " + hex(std::string(1, static_cast<char>(b))));
    EXPECT_EQ(hex(cp437_char(byte)), hex(reference[b].character));
    EXPECT_EQ(hex(cp437_picture(byte)), hex(reference[b].picture));
  }
}

TEST(Cp437, EachByteIsOneCharacterAndNoPictureIsAControl) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    SCOPED_TRACE("byte " + hex(std::string(1, static_cast<char>(b))));
    // One byte, one character on the screen: the report's columns stay.
    EXPECT_EQ(utf8_characters(cp437_char(byte)), 1);
    EXPECT_EQ(utf8_characters(cp437_picture(byte)), 1);
    const std::string_view picture = cp437_picture(byte);
    const auto first = static_cast<unsigned char>(picture.front());
    EXPECT_TRUE(first >= 0x20 && first != 0x7F) << "a control reaches the terminal";
    // No C1 control (U+0080 to U+009F) either, which some terminals obey.
    EXPECT_FALSE(picture.size() == 2 && first == 0xC2 &&
                 static_cast<unsigned char>(picture[1]) < 0xA0);
  }
}

// A terminal without UTF-8: every byte from 0x80 up shows as the ASCII the
// reference draws it with (box characters by their Unicode names), and the
// program's frame stays a frame.
TEST(Cp437, ThePlainFormDrawsBoxesInAsciiAndShowsTheRestAsQuestionMarks) {
  std::string upper;
  for (int b = 0x80; b < 0x100; ++b) upper += static_cast<char>(b);
  const std::string reference = testing::reference_plain_form(upper);
  ASSERT_EQ(reference.size(), 128u);
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<std::uint8_t>(b);
    SCOPED_TRACE("byte " + hex(std::string(1, static_cast<char>(b))));
    const char expected = b < 0x80 ? static_cast<char>(b) : reference[b - 0x80];
    EXPECT_EQ(cp437_plain(byte), expected);
  }
  EXPECT_EQ(std::string({cp437_plain(0xC9), cp437_plain(0xCD), cp437_plain(0xBA), cp437_plain(0xC4),
                         cp437_plain(0xB3), cp437_plain(0xCF)}),
            "+=|-|+");
}

}  // namespace
}  // namespace korvide::text

// Texts for UTF-8 readers: what counts as valid UTF-8 (and so is kept as a
// name), and the code page 437 reading of everything else.
#include "text/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

namespace korvide::text {
namespace {

// Each row is checked twice: is_utf8 gives the verdict, and utf8_name must hand a valid text back
// byte for byte and read an invalid one as code page 437 from its first byte to its last.
TEST(Utf8Text, WellFormedUtf8) {
  struct Case {
    const char* what;
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"ASCII with control bytes", std::string("a\x01\x1A\x7F", 4), true},
      {"NUL", std::string(1, '\0'), true},
      {"two bytes", "caf\xC3\xA9", true},
      {"three bytes", "\xE2\x95\x94", true},
      {"four bytes", "\xF0\x9F\x98\x80", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"lone continuation byte", "\x80", false},
      {"code page 437 byte", "caf\x82", false},
      {"cut two-byte sequence", "caf\xC3", false},
      {"cut three-byte sequence", "\xE2\x95", false},
      {"lead followed by ASCII", "\xC3\x41", false},
      {"overlong slash", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"overlong four bytes", "\xF0\x80\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"lead byte F5", "\xF5\x80\x80\x80", false},
      {"FF", "\xFF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(is_utf8(c.text), c.valid);
    // The expected name comes from utf8_from_cp437 itself, so this line proves only which reading
    // was chosen; the characters are pinned in the next test.
    EXPECT_EQ(utf8_name(c.text), c.valid ? c.text : utf8_from_cp437(c.text));
  }
}

TEST(Utf8Text, CodePage437Reading) {
  EXPECT_EQ(utf8_from_cp437(""), "");
  EXPECT_EQ(utf8_from_cp437("ABC \"x\""), "ABC \"x\"");
  // Control bytes must come through as they are, not as the pictures code page 437 draws for them.
  EXPECT_EQ(utf8_from_cp437(std::string("\x01\x1A", 2)), std::string("\x01\x1A", 2));
  EXPECT_EQ(utf8_from_cp437("\x80\x81\x9A\xE1\xE9\xC9\xCD\xFF"), "ÇüÜßΘ╔═\u00A0");
  // Every result is valid UTF-8, whatever the bytes.
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_TRUE(is_utf8(utf8_from_cp437(all)));
  EXPECT_EQ(utf8_name("caf\xC3\xA9"), "café");
  // 0xE9 would open a three-byte sequence, but the text ends there, so the whole name falls back
  // to code page 437.
  EXPECT_EQ(utf8_name("caf\xE9"), "cafΘ");
}

}  // namespace
}  // namespace korvide::text

// Letter case changed only in what a code page reads as ASCII: the second
// byte of a pair keeps its value whatever the change does to the ASCII
// around it. The characters named are those python3's codecs give the bytes.
#include "text/ascii_change.h"

#include <gtest/gtest.h>

#include <string>

#include "base/ascii.h"
#include "text/propercase.h"

namespace korvide::text {
namespace {

std::string raise(std::string_view text) { return base::upper_ascii(text); }
std::string proper(std::string_view text) { return PROPERCASE(std::string(text)); }
// Drops blanks and writes "." as "->": the change may move every byte.
std::string fold(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '.') out += "->";
    if (c != ' ' && c != '.') out += base::upper_ascii(c);
  }
  return out;
}

TEST(AsciiChange, SecondBytesOfPairsAreOutOfReach) {
  struct Case {
    const char* what;
    CodePage page;
    std::string bytes;
    std::string (*change)(std::string_view);
    std::string changed;
  };
  const Case cases[] = {
      {"GBK 價 (83 72) beside ASCII", 936,
       "\x83\x72"
       "ab",
       raise,
       "\x83\x72"
       "AB"},
      {"Big5 卡 (A5 64)", 950, "x\xA5\x64", raise, "X\xA5\x64"},
      {"Shift_JIS テーブル (83 65 ...)", 932,
       "\x83\x65\x81\x5B\x83\x75\x83\x8B"
       "t",
       raise,
       "\x83\x65\x81\x5B\x83\x75\x83\x8B"
       "T"},
      {"UHC 갵 (81 61)", 949,
       "\x81\x61"
       "k",
       raise,
       "\x81\x61"
       "K"},
      {"GBK 圖 (88 44) is not lowered", 936,
       "\x88\x44"
       "AB",
       proper,
       "\x88\x44"
       "ab"},
      {"GBK 開 (E9 5F): its _ raises nothing", 936,
       "x\xE9\x5F"
       "ab",
       proper,
       "X\xE9\x5F"
       "ab"},
      {"a change that moves the bytes", 936,
       "\x83\x72 . \x88\x44"
       "a\xB4\x61",
       fold,
       "\x83\x72->\x88\x44"
       "A\xB4\x61"},
      // No pair: U+FFFD for the first byte, and the letter is ASCII.
      {"GBK A1 61, a pair the page lacks", 936, "\xA1\x61", raise,
       "\xA1"
       "A"},
      {"a first byte cut from its second", 936, "a\x83", raise, "A\x83"},
      {"a single-byte page: every letter byte", 1252, "\xE9t\x83\x72", raise, "\xE9T\x83R"},
      {"UTF-8: no ASCII byte inside a character", kUtf8, "\xC3\xA9t", raise, "\xC3\xA9T"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(change_ascii(c.bytes, c.page, c.change), c.changed);
  }
}

// What decode reads as ASCII is what the change reached: decoding after the
// change is the change made to the decoded text.
TEST(AsciiChange, DecodingAfterIsChangingTheDecodedText) {
  const std::string names[] = {
      "\x83\x72\xB8\xF1"
      "ab",
      "upper(\xB4\x61)+\x88\x44+\xE9\x5F"
      "abc",
      "\xA1\x61\x83", "x.y \xA5\x64"};
  for (const CodePage page : {CodePage{932}, CodePage{936}, CodePage{949}, CodePage{950}}) {
    for (const std::string& name : names) {
      SCOPED_TRACE(std::to_string(page) + ": " + name);
      EXPECT_EQ(decode(change_ascii(name, page, raise), page), raise(decode(name, page)));
      EXPECT_EQ(decode(change_ascii(name, page, proper), page), proper(decode(name, page)));
      EXPECT_EQ(decode(change_ascii(name, page, fold), page), fold(decode(name, page)));
    }
  }
}

}  // namespace
}  // namespace korvide::text

// Code pages read against glibc's iconv, an independent reading of the same
// pages (the tables themselves were made from python3's codecs), and the
// display width against glibc's wcwidth.
#include "text/code_pages.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "text/display_width.h"

namespace korvide::text {
namespace {

// One text through iconv; nothing when iconv holds the bytes for no
// character.
std::optional<std::string> iconv_reading(const char* from, std::string bytes) {
  iconv_t cd = iconv_open("UTF-8", from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::string out(64, '\0');
  char* in = bytes.data();
  std::size_t in_left = bytes.size();
  char* to = out.data();
  std::size_t to_left = out.size();
  const std::size_t done = iconv(cd, &in, &in_left, &to, &to_left);
  const bool flushed = iconv(cd, nullptr, nullptr, &to, &to_left) != static_cast<std::size_t>(-1);
  iconv_close(cd);
  if (done == static_cast<std::size_t>(-1) || in_left != 0 || !flushed) return std::nullopt;
  out.resize(out.size() - to_left);
  return out;
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

TEST(CodePages, SingleBytePagesReadAsIconvReadsThem) {
  struct Case {
    CodePage page;
    const char* iconv_name;
    std::set<int> differ;  // bytes where the two well-known tables part
  };
  // The Macintosh pages: python3 follows the later Apple tables (U+2206
  // INCREMENT, the Apple logo in the private use area, the euro sign) where
  // glibc keeps the first ones.
  const std::vector<Case> cases = {
      {437, "CP437", {}},
      {737, "CP737", {}},
      {850, "CP850", {}},
      {852, "CP852", {}},
      {857, "CP857", {}},
      {860, "CP860", {}},
      {861, "CP861", {}},
      {863, "CP863", {}},
      {865, "CP865", {}},
      {866, "CP866", {}},
      {874, "CP874", {}},
      {1250, "CP1250", {}},
      {1251, "CP1251", {}},
      {1252, "CP1252", {}},
      {1253, "CP1253", {}},
      {1254, "CP1254", {}},
      {1255, "CP1255", {}},
      {1256, "CP1256", {}},
      {1257, "CP1257", {}},
      {1258, "CP1258", {}},
      {10000, "MACINTOSH", {0xC6, 0xF0}},
      {10007, "MAC-CYRILLIC", {0xFF}},
      {10029, "MAC-CENTRALEUROPE", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iconv_name);
    for (int byte = 0; byte < 0x100; ++byte) {
      if (c.differ.count(byte) != 0) continue;
      const std::string bytes(1, static_cast<char>(byte));
      const std::optional<std::string> theirs = iconv_reading(c.iconv_name, bytes);
      EXPECT_EQ(decode(bytes, c.page), theirs.value_or(std::string(kReplacement)))
          << "byte " << byte;
    }
  }
}

TEST(CodePages, DoubleBytePagesReadAsIconvReadsThem) {
  struct Case {
    CodePage page;
    const char* iconv_name;
  };
  for (const Case& c :
       {Case{932, "CP932"}, Case{936, "CP936"}, Case{949, "CP949"}, Case{950, "CP950"}}) {
    SCOPED_TRACE(c.iconv_name);
    int agreed = 0;
    for (int first = 0x81; first < 0xFF; ++first) {
      // Big5's Eten extension (0xC6A1 to 0xC8FE): python3 gives the kana and
      // symbols of the Windows table, glibc private use characters.
      if (c.page == 950 && first >= 0xC6 && first <= 0xC8) continue;
      for (int second = 0x40; second < 0xFF; ++second) {
        const std::string pair{static_cast<char>(first), static_cast<char>(second)};
        const std::optional<std::string> theirs = iconv_reading(c.iconv_name, pair);
        const std::string ours = decode(pair, c.page);
        if (!theirs || ours.find(kReplacement) != std::string::npos) continue;
        EXPECT_EQ(ours, *theirs) << std::hex << first << ' ' << second;
        ++agreed;
      }
    }
    // Both readers hold the page's main repertoire: thousands of pairs.
    EXPECT_GT(agreed, 7000);
  }
}

TEST(CodePages, PagesIconvLacks) {
  // Mazovia: the mazovia.dbf of the real files, made by a DBF library of
  // another ecosystem, writes Ś and ś as 0x98 and 0x9E; above 0xAF it and
  // Kamenicky are code page 437, box characters included.
  EXPECT_EQ(decode("\x98\x9E", 620), "Śś");
  EXPECT_EQ(decode("\xB0\xC9\xCD\xBB", 620), "░╔═╗");
  EXPECT_EQ(decode("\xB0\xC9\xCD\xBB", 895), "░╔═╗");
}

// Kamenicky against recode(1)'s KEYBCS2 table, an independent chart of the
// same page. Above 0xDF recode names six of the code page 437 glyphs by
// other characters (beta for sharp s, mu for micro, the empty set for phi,
// the ring operator for degree, the two middle dots swapped); there both
// pages are code page 437 here, as its own test against iconv shows.
TEST(CodePages, KamenickyReadsAsRecodeReadsIt) {
  if (std::system("recode --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "recode is missing";
  std::string high;
  for (int byte = 0x80; byte < 0x100; ++byte) high.push_back(static_cast<char>(byte));
  const std::string path = ::testing::TempDir() + "korvide-keybcs2.bin";
  std::FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite(high.data(), 1, high.size(), out);
  std::fclose(out);
  std::FILE* pipe = ::popen(("recode -f KEYBCS2..UTF-8 < " + path).c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string theirs;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    theirs.append(buffer, n);
  ASSERT_EQ(::pclose(pipe), 0);
  std::remove(path.c_str());
  const std::set<int> named_otherwise = {0xE1, 0xE6, 0xED, 0xF8, 0xF9, 0xFA};
  std::size_t at = 0;
  for (int byte = 0x80; byte < 0x100; ++byte) {
    ASSERT_LT(at, theirs.size());
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(theirs[at]);
    if (lead >= 0xF0)
      length = 4;
    else if (lead >= 0xE0)
      length = 3;
    else if (lead >= 0xC0)
      length = 2;
    const std::string character = theirs.substr(at, length);
    at += length;
    if (named_otherwise.count(byte) != 0) continue;
    EXPECT_EQ(decode(std::string(1, static_cast<char>(byte)), 895), character)
        << "byte " << std::hex << byte;
  }
  EXPECT_EQ(at, theirs.size());
}

TEST(CodePages, UndefinedBytesNeverFail) {
  struct Case {
    const char* what;
    std::string bytes;
    CodePage page;
    std::string utf8;
  };
  const Case cases[] = {
      {"1252 leaves 0x81 undefined", "a\x81z", 1252, "a\xEF\xBF\xBDz"},
      {"GBK pair", "\xC8\x41", 936, "華"},
      {"GBK first byte at the end (a cut name)", "AB\xC8", 936, "AB\xEF\xBF\xBD"},
      {"GBK first byte before a digit",
       "\xA1"
       "0",
       936,
       "\xEF\xBF\xBD"
       "0"},
      {"Big5 pair not defined: the second byte read afresh", "\x81\x41x", 950,
       "\xEF\xBF\xBD"
       "Ax"},
      {"Korean undefined pair", "\xC8\x41", 949,
       "\xEF\xBF\xBD"
       "A"},
      {"Shift-JIS half-width katakana alone", "\xB1\xB2", 932, "ｱｲ"},
      {"UTF-8 well formed", "\xD0\xA8\xD0\x90", kUtf8, "ША"},
      {"UTF-8 stray continuation byte",
       "a\x80"
       "b",
       kUtf8,
       "a\xEF\xBF\xBD"
       "b"},
      {"UTF-8 cut sequence", "\xD0", kUtf8, "\xEF\xBF\xBD"},
      {"a page not known reads as 437", "\xC9\xCD", 1, "╔═"},
      {"control bytes stay themselves", std::string("\x01\x1B\x7F", 3), 1251,
       std::string("\x01\x1B\x7F", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decode(c.bytes, c.page), c.utf8);
  }
}

TEST(CodePages, HeaderMarks) {
  struct Case {
    std::uint8_t byte;
    std::optional<CodePage> page;
    std::string_view label;
  };
  const Case cases[] = {
      {0x00, std::nullopt, ""},
      {0x03, 1252, "Windows ANSI"},
      {0x1B, 437, "English OEM (U.S.)"},
      {0x4D, 936, "Chinese GBK (PRC)"},
      {0x59, 1252, "Spanish ANSI"},
      {0x69, 620, "Mazovia (Polish) MS-DOS"},
      {0x7A, 936, "Simplified Chinese (GBK) Windows"},
      {0xC9, 1251, "Russian Windows"},
      {0xCC, 1257, "Baltic Windows"},
      {0xF0, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    const std::optional<CodePageMark> mark = code_page_mark(c.byte);
    ASSERT_EQ(mark.has_value(), c.page.has_value());
    if (!mark) continue;
    EXPECT_EQ(mark->code_page, *c.page);
    EXPECT_EQ(mark->label, c.label);
  }
  // Every page a mark names can be decoded.
  for (int byte = 0; byte < 0x100; ++byte) {
    if (const auto mark = code_page_mark(static_cast<std::uint8_t>(byte))) {
      EXPECT_TRUE(known_code_page(mark->code_page)) << byte;
    }
  }
  EXPECT_EQ(code_page_name(1251), "cp1251");
  EXPECT_EQ(code_page_name(kUtf8), "utf-8");
}

TEST(CodePages, Spellings) {
  struct Case {
    const char* name;
    std::optional<CodePage> page;
  };
  const Case cases[] = {
      {"UTF-8", kUtf8},
      {"utf8", kUtf8},
      {"65001", kUtf8},
      {"ANSI 1250", 1250},
      {"1252", 1252},
      {"CP866", 866},
      {"cp 866", 866},
      {"windows-1251", 1251},
      {"OEM 437\r\n", 437},
      {"IBM850", 850},
      {"GBK", 936},
      {"gb2312", 936},
      {"Big5", 950},
      {"Shift_JIS", 932},
      {"EUC-KR", 949},
      {"Macintosh", 10000},
      {"", std::nullopt},
      {"ISO-8859-1", std::nullopt},
      {"cp1200", std::nullopt},
      {"CP99999999", std::nullopt},
      {"ANSI", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(code_page_by_name(c.name), c.page);
  }
}

TEST(DisplayWidth, AgreesWithWcwidthOnEveryDecodableCharacter) {
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  std::set<std::string> characters;
  for (CodePage page :
       {437,  620,  737,  850,  852,  857,  860,  861,  863,  865,   866,   874,   895,
        1250, 1251, 1252, 1253, 1254, 1255, 1256, 1257, 1258, 10000, 10006, 10007, 10029})
    for (int byte = 0x20; byte < 0x100; ++byte)
      if (byte != 0x7F) characters.insert(decode(std::string(1, static_cast<char>(byte)), page));
  for (CodePage page : {932, 936, 949, 950})
    for (int first = 0x81; first < 0xFF; ++first)
      for (int second = 0x40; second < 0xFF; ++second)
        characters.insert(
            decode(std::string{static_cast<char>(first), static_cast<char>(second)}, page));
  for (const std::string& text : characters) {
    wchar_t wide[8];
    std::mbstate_t state{};
    const char* from = text.c_str();
    const std::size_t count = std::mbsrtowcs(wide, &from, 8, &state);
    ASSERT_NE(count, static_cast<std::size_t>(-1)) << text;
    const int theirs = wcswidth(wide, count);
    if (theirs < 0) continue;  // glibc has no width for it
    EXPECT_EQ(display_width(text), static_cast<std::size_t>(theirs)) << text;
  }
  std::setlocale(LC_CTYPE, "C");
}

TEST(DisplayWidth, CutsAtCharacterBoundaries) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t columns;
    std::string kept;
  };
  const Case cases[] = {
      {"ASCII", "COMPANY_NAME", 7, "COMPANY"},
      {"wide characters never split", "牡丹江林口", 5, "牡丹"},
      {"a wide character that just fits", "牡丹江林口", 6, "牡丹江"},
      {"two-byte UTF-8 letters", "ШАРИК", 3, "ШАР"},
      {"a combining mark stays with its letter",
       "e\xCC\x81"
       "x",
       1, "e\xCC\x81"},
      {"nothing fits", "牡", 1, ""},
      {"ASCII, then a wide character that does not fit", "AB牡C", 3, "AB"},
      {"ASCII, then a wide character that fits", "AB牡C", 4, "AB牡"},
      {"shorter than the limit", "ab", 50, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cut_to_width(c.text, c.columns), c.kept);
    EXPECT_LE(display_width(cut_to_width(c.text, c.columns)), c.columns);
  }
  EXPECT_EQ(display_width("牡丹江"), 6u);
  EXPECT_EQ(display_width("ША"), 2u);
  EXPECT_EQ(display_width("AB牡e\xCC\x81"), 5u);
  EXPECT_EQ(display_width("\x80"), 1u);  // a bad byte takes one column
}

}  // namespace
}  // namespace korvide::text

// Code pages: the mark a table's header carries for one (byte 29), the names
// a .cpg file or the command line gives one by, and the decoding of a name's
// bytes into UTF-8 by it. Decoding never fails: a byte or pair the page does
// not define becomes U+FFFD.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvide::text {

// A code page by its number; UTF-8 is 65001, as Windows numbers it.
using CodePage = std::uint16_t;
inline constexpr CodePage kUtf8 = 65001;
inline constexpr CodePage kDosDesign = 437;

// What a header's code-page byte names, from the table the readers of other
// software agree on; nothing for 0 (no mark) and for bytes no table names.
struct CodePageMark {
  CodePage code_page;
  std::string_view label;  // "Russian Windows"
};
std::optional<CodePageMark> code_page_mark(std::uint8_t byte);

// True when `decode` knows the page (UTF-8 included).
bool known_code_page(CodePage page);

// "cp1251", "utf-8".
std::string code_page_name(CodePage page);

// A page by one of its usual spellings, in any letter case, blanks around
// ignored: "1252", "cp866", "CP 866", "windows-1251", "ANSI 1250", "OEM 866",
// "IBM437", "UTF-8", "utf8", "65001", "GBK", "GB2312", "Big5", "Shift_JIS",
// "SJIS", "EUC-KR", "UHC", "Macintosh". Nothing for a page it cannot decode.
std::optional<CodePage> code_page_by_name(std::string_view name);

// The bytes as UTF-8 by the page (a page not known is read as 437).
std::string decode(std::string_view bytes, CodePage page);

// True for the pages whose characters may take two bytes: 932, 936, 949, 950.
bool double_byte(CodePage page);

// How many bytes the character at `at` takes as `decode` reads it: 2 for a
// pair the page defines, else 1.
std::size_t char_bytes(std::string_view bytes, std::size_t at, CodePage page);

}  // namespace korvide::text

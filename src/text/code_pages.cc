/*
 * Turns a header byte or a written name into a code page number, and turns bytes into UTF-8 by
 * such a number. `decode` picks one of three loops: UTF-8 is checked and copied, a double-byte
 * page is walked pair by pair, and a single-byte page is looked up byte by byte. The double-byte
 * loop and `char_bytes` both judge a pair by `pair_at`, so stepping through a double-byte text by
 * `char_bytes` cuts it where `decode` does. The tables are only read, and no call depends on an
 * earlier one.
 */
#include "text/code_pages.h"

#include <algorithm>
#include <array>
#include <span>

#include "base/ascii.h"
#include "text/code_page_tables.h"
#include "text/utf8_text.h"

namespace korvide::text {

namespace {

struct MarkRow {
  std::uint8_t byte;
  CodePage code_page;
  std::string_view label;
};

// The language-driver bytes that the tables of three independent DBF
// readers name, in byte order.
constexpr std::array kMarks{
    MarkRow{0x01, 437, "U.S. MS-DOS"},
    MarkRow{0x02, 850, "International MS-DOS"},
    MarkRow{0x03, 1252, "Windows ANSI"},
    MarkRow{0x04, 10000, "Standard Macintosh"},
    MarkRow{0x08, 865, "Danish OEM"},
    MarkRow{0x09, 437, "Dutch OEM"},
    MarkRow{0x0A, 850, "Dutch OEM (secondary)"},
    MarkRow{0x0B, 437, "Finnish OEM"},
    MarkRow{0x0D, 437, "French OEM"},
    MarkRow{0x0E, 850, "French OEM (secondary)"},
    MarkRow{0x0F, 437, "German OEM"},
    MarkRow{0x10, 850, "German OEM (secondary)"},
    MarkRow{0x11, 437, "Italian OEM"},
    MarkRow{0x12, 850, "Italian OEM (secondary)"},
    MarkRow{0x13, 932, "Japanese Shift-JIS"},
    MarkRow{0x14, 850, "Spanish OEM (secondary)"},
    MarkRow{0x15, 437, "Swedish OEM"},
    MarkRow{0x16, 850, "Swedish OEM (secondary)"},
    MarkRow{0x17, 865, "Norwegian OEM"},
    MarkRow{0x18, 437, "Spanish OEM"},
    MarkRow{0x19, 437, "English OEM (Britain)"},
    MarkRow{0x1A, 850, "English OEM (Britain) (secondary)"},
    MarkRow{0x1B, 437, "English OEM (U.S.)"},
    MarkRow{0x1C, 863, "French OEM (Canada)"},
    MarkRow{0x1D, 850, "French OEM (secondary)"},
    MarkRow{0x1F, 852, "Czech OEM"},
    MarkRow{0x22, 852, "Hungarian OEM"},
    MarkRow{0x23, 852, "Polish OEM"},
    MarkRow{0x24, 860, "Portuguese OEM"},
    MarkRow{0x25, 850, "Portuguese OEM (secondary)"},
    MarkRow{0x26, 866, "Russian OEM"},
    MarkRow{0x37, 850, "English OEM (U.S.) (secondary)"},
    MarkRow{0x40, 852, "Romanian OEM"},
    MarkRow{0x4D, 936, "Chinese GBK (PRC)"},
    MarkRow{0x4E, 949, "Korean (ANSI/OEM)"},
    MarkRow{0x4F, 950, "Chinese Big5 (Taiwan)"},
    MarkRow{0x50, 874, "Thai (ANSI/OEM)"},
    MarkRow{0x57, 1252, "ANSI (current Windows code page)"},
    MarkRow{0x58, 1252, "Western European ANSI"},
    MarkRow{0x59, 1252, "Spanish ANSI"},
    MarkRow{0x64, 852, "Eastern European MS-DOS"},
    MarkRow{0x65, 866, "Russian MS-DOS"},
    MarkRow{0x66, 865, "Nordic MS-DOS"},
    MarkRow{0x67, 861, "Icelandic MS-DOS"},
    MarkRow{0x68, 895, "Kamenicky (Czech) MS-DOS"},
    MarkRow{0x69, 620, "Mazovia (Polish) MS-DOS"},
    MarkRow{0x6A, 737, "Greek MS-DOS (437G)"},
    MarkRow{0x6B, 857, "Turkish MS-DOS"},
    MarkRow{0x6C, 863, "French-Canadian MS-DOS"},
    MarkRow{0x78, 950, "Traditional Chinese (Big 5) Windows"},
    MarkRow{0x79, 949, "Korean (Hangul) Windows"},
    MarkRow{0x7A, 936, "Simplified Chinese (GBK) Windows"},
    MarkRow{0x7B, 932, "Japanese Windows"},
    MarkRow{0x7C, 874, "Thai Windows"},
    MarkRow{0x7D, 1255, "Hebrew Windows"},
    MarkRow{0x7E, 1256, "Arabic Windows"},
    MarkRow{0x86, 737, "Greek OEM"},
    MarkRow{0x87, 852, "Slovenian OEM"},
    MarkRow{0x88, 857, "Turkish OEM"},
    MarkRow{0x96, 10007, "Russian Macintosh"},
    MarkRow{0x97, 10029, "Eastern European Macintosh"},
    MarkRow{0x98, 10006, "Greek Macintosh"},
    MarkRow{0xC8, 1250, "Eastern European Windows"},
    MarkRow{0xC9, 1251, "Russian Windows"},
    MarkRow{0xCA, 1254, "Turkish Windows"},
    MarkRow{0xCB, 1253, "Greek Windows"},
    MarkRow{0xCC, 1257, "Baltic Windows"},
};

struct Alias {
  std::string_view name;  // upper case, no blanks, hyphens or underscores
  CodePage page;
};

// Compared with the squeezed spelling, so an entry in lower case or with a hyphen would never
// match. A match is returned without the `known_code_page` test that numbers go through, so each
// page listed here has to be one that `decode` has a table for.
constexpr std::array kAliases{
    Alias{"UTF8", kUtf8},
    Alias{"GBK", 936},
    Alias{"GB2312", 936},
    Alias{"EUCCN", 936},
    Alias{"BIG5", 950},
    Alias{"SHIFTJIS", 932},
    Alias{"SJIS", 932},
    Alias{"MSKANJI", 932},
    Alias{"EUCKR", 949},
    Alias{"UHC", 949},
    Alias{"KSC56011987", 949},
    Alias{"MACINTOSH", 10000},
    Alias{"MAC", 10000},
    Alias{"MACROMAN", 10000},
    Alias{"MACGREEK", 10006},
    Alias{"MACCYRILLIC", 10007},
    Alias{"MACCENTRALEUROPE", 10029},
    Alias{"MACLATIN2", 10029},
    Alias{"MAZOVIA", 620},
    Alias{"KAMENICKY", 895},
    Alias{"KEYBCS2", 895},
};

// Prefixes a number may carry in the usual spellings ("CP1252", "WINDOWS-1252").
constexpr std::array<std::string_view, 7> kNumberPrefixes{"CP",  "WINDOWS", "ANSI", "OEM",
                                                          "IBM", "MS",      "DOS"};

const SingleBytePage* single_page(CodePage page) {
  for (const SingleBytePage& candidate : single_byte_pages())
    if (candidate.number == page) return &candidate;
  return nullptr;
}

// A null result is also how `double_byte` and `char_bytes` learn that a page has no pairs.
const DoubleBytePage* double_page(CodePage page) {
  for (const DoubleBytePage& candidate : double_byte_pages())
    if (candidate.number == page) return &candidate;
  return nullptr;
}

// Writes one to four bytes by the size of the code. U+20AC takes the three-byte branch: 0xE0 | 2,
// 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string decode_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t length = 1;
    const std::optional<char32_t> code = utf8_char_at(bytes, i, length);
    if (code) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      append_utf8(out, kUndefinedChar);
      // Steps one byte, whatever `length` holds now, so a good character right after a bad byte is
      // still found.
      ++i;
    }
  }
  return out;
}

// The character of the pair that the first byte at `at` starts; U+FFFD when
// the page defines none (the byte is the last one included).
char16_t pair_at(std::string_view bytes, std::size_t at, const DoubleBytePage& page) {
  // Has to come before the trail byte is read, as a name may end on a first byte.
  if (at + 1 >= bytes.size()) return kUndefinedChar;
  const auto first = static_cast<std::uint8_t>(bytes[at]);
  const auto trail = static_cast<std::uint8_t>(bytes[at + 1]);
  // The first byte must be 0x80 or above, or the index falls outside the table; both callers have
  // already found it to be a lead byte.
  const DoubleByteLead& lead = page.leads[first - 0x80];
  // An empty range needs no test of its own: with first 1 and last 0, each trail byte is either
  // below 1 or above 0.
  if (trail < lead.first_trail || trail > lead.last_trail) return kUndefinedChar;
  // With an offset of 100 and a first trail of 0x40, trail 0x43 reads entry 103. The entry may
  // itself be U+FFFD, which callers treat like a trail out of range.
  return page.pairs[lead.offset + (trail - lead.first_trail)];
}

std::string decode_double(std::string_view bytes, const DoubleBytePage& page) {
  std::string out;
  out.reserve(bytes.size() * 2);
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++i;
      continue;
    }
    // Either a whole character or the lead mark. The mark, 0xFFFF, must not reach `append_utf8`,
    // which would write it out as if it were text.
    const char16_t alone = page.single[byte - 0x80];
    if (alone != kLeadByte) {
      append_utf8(out, alone);
      ++i;
      continue;
    }
    // A pair the page does not define gives U+FFFD for its first byte
    // alone, and the next byte is read afresh: a name cut inside a pair, or
    // a stray first byte before ASCII, loses no more than that byte.
    const char16_t code = pair_at(bytes, i, page);
    append_utf8(out, code);
    i += code == kUndefinedChar ? 1 : 2;
  }
  return out;
}

// A high byte the page leaves undefined needs no branch: its table entry is already U+FFFD.
std::string decode_single(std::string_view bytes, const SingleBytePage& page) {
  std::string out;
  out.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x80)
      out += c;
    else
      append_utf8(out, page.high[byte - 0x80]);
  }
  return out;
}

// Drops separators anywhere in the name, not just at its ends, so "CP 866", "cp-866" and "cp_866"
// all become "CP866".
std::string squeezed_upper(std::string_view name) {
  std::string out;
  for (char c : base::upper_ascii(std::string(name)))
    if (c != ' ' && c != '-' && c != '_' && c != '\t' && c != '\r' && c != '\n') out += c;
  return out;
}

std::optional<CodePage> number_of(std::string_view digits) {
  // Five digits at most keep the sum at 99999 or less, so it cannot overflow. Leading zeros count:
  // "00437" passes and "000437" does not.
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  // Without this the cast would wrap, and 65537 would come back as page 1.
  if (value > 0xFFFF) return std::nullopt;
  return static_cast<CodePage>(value);
}

}  // namespace

std::optional<CodePageMark> code_page_mark(std::uint8_t byte) {
  const auto* row = std::find_if(kMarks.begin(), kMarks.end(),
                                 [byte](const MarkRow& mark) { return mark.byte == byte; });
  if (row == kMarks.end()) return std::nullopt;
  // The label views a literal in the constant table, so it stays valid after the call.
  return CodePageMark{row->code_page, row->label};
}

bool known_code_page(CodePage page) {
  return page == kUtf8 || single_page(page) != nullptr || double_page(page) != nullptr;
}

// `code_page_by_name` reads the result back to the same number for a page that is known; the page
// is not checked here.
std::string code_page_name(CodePage page) {
  if (page == kUtf8) return "utf-8";
  return "cp" + std::to_string(page);
}

std::optional<CodePage> code_page_by_name(std::string_view name) {
  const std::string squeezed = squeezed_upper(name);
  // Aliases go before prefixes: "MSKANJI" would otherwise lose its "MS" and fail as the number
  // "KANJI".
  for (const Alias& alias : kAliases)
    if (squeezed == alias.name) return alias.page;
  std::string_view digits = squeezed;
  for (std::string_view prefix : kNumberPrefixes) {
    if (digits.starts_with(prefix)) {
      digits.remove_prefix(prefix.size());
      // One prefix at most is removed, and what is left must be all digits. "WINDOWS-1252" leaves
      // "1252", while "CP" alone leaves nothing and is refused by `number_of`.
      break;
    }
  }
  const std::optional<CodePage> number = number_of(digits);
  if (!number || !known_code_page(*number)) return std::nullopt;
  return number;
}

std::string decode(std::string_view bytes, CodePage page) {
  // ASCII is itself in every page: most names are, and need no table.
  if (std::all_of(bytes.begin(), bytes.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return std::string(bytes);
  if (page == kUtf8) return decode_utf8(bytes);
  if (const DoubleBytePage* wide = double_page(page)) return decode_double(bytes, *wide);
  const SingleBytePage* single = single_page(page);
  // The fallback is dereferenced unchecked, so page 437 must stay among the single-byte tables.
  return decode_single(bytes, single != nullptr ? *single : *single_page(kDosDesign));
}

bool double_byte(CodePage page) { return double_page(page) != nullptr; }

// `at` must be the start of a character. In page 932 the pair 0x83 0x83 has a second byte that is
// also a lead byte, so asking from the middle would pair it with the byte after. ASCII, an
// undefined or cut pair and a position past the end all give 1, which lets a loop move on.
std::size_t char_bytes(std::string_view bytes, std::size_t at, CodePage page) {
  const DoubleBytePage* wide = double_page(page);
  if (wide == nullptr || at >= bytes.size()) return 1;
  const auto byte = static_cast<std::uint8_t>(bytes[at]);
  if (byte < 0x80 || wide->single[byte - 0x80] != kLeadByte) return 1;
  return pair_at(bytes, at, *wide) == kUndefinedChar ? 1 : 2;
}

}  // namespace korvide::text

/*
 * Converts between code page 437, UTF-8 and plain ASCII. utf8_char_at is the one decoder: is_utf8
 * steps through a text by the lengths it reports, and utf8_name uses that verdict to keep a name
 * or convert it byte by byte. ascii_with_questions does not validate; it only counts continuation
 * bytes.
 */
#include "text/utf8_text.h"

#include <cstdint>

#include "text/cp437.h"

namespace korvide::text {

std::string utf8_from_cp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) out += cp437_char(static_cast<std::uint8_t>(c));
  return out;
}

std::optional<char32_t> utf8_char_at(std::string_view text, std::size_t at, std::size_t& length) {
  // Set before any check, so that a caller adding `length` moves on even after a failure. `at`
  // must lie inside the text.
  length = 1;
  const auto lead = static_cast<std::uint8_t>(text[at]);
  std::size_t need = 0;
  char32_t code = 0;
  char32_t least = 0;  // the smallest code point the length may carry
  if (lead < 0x80) return lead;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2, code = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3, code = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4, code = lead & 0x07u, least = 0x10000;
  } else {
    return std::nullopt;  // a continuation byte, or a lead no sequence begins with
  }
  if (text.size() - at < need) return std::nullopt;
  for (std::size_t k = 1; k < need; ++k) {
    const auto next = static_cast<std::uint8_t>(text[at + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // For E2 82 AC, `code` goes from 0x2 to 0x82 to 0x20AC.
    code = (code << 6) | (next & 0x3Fu);
  }
  // E0 80 80 decodes to 0, below its `least` of 0x800, and is refused as overlong.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  length = need;
  return code;
}

bool is_utf8(std::string_view text) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < text.size(); i += length) {
    if (!utf8_char_at(text, i, length)) return false;
  }
  return true;
}

std::string utf8_name(std::string_view name) {
  return is_utf8(name) ? std::string(name) : utf8_from_cp437(name);
}

std::string ascii_with_questions(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  int continuing = 0;  // continuation bytes still due to the last lead byte
  for (char c : utf8) {
    const auto byte = static_cast<std::uint8_t>(c);
    const bool continuation = byte >= 0x80 && byte <= 0xBF;
    if (continuation && continuing > 0) {
      --continuing;
      continue;
    }
    // C3 A9 gives one "?", while E2 followed by "A" gives "?A": a byte that does not continue the
    // sequence sets the count anew.
    continuing = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    out += byte < 0x80 ? c : '?';
  }
  return out;
}

}  // namespace korvide::text

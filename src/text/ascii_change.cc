/*
 * Masks the ASCII second bytes of pairs with a high byte, runs the change on that copy, then puts
 * the stored bytes back one for one, in order.
 */
#include "text/ascii_change.h"

namespace korvide::text {

namespace {

constexpr char kStandIn = '\x80';

bool high(char c) { return static_cast<unsigned char>(c) >= 0x80; }

}  // namespace

std::string change_ascii(std::string_view bytes, CodePage page, const AsciiChange& change) {
  if (!double_byte(page)) return change(bytes);
  std::string hidden;
  std::string kept;  // the bytes that stand above 0x7F in `hidden`, as stored
  hidden.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const bool pair = char_bytes(bytes, i, page) == 2;
    hidden += bytes[i];
    if (high(bytes[i])) kept += bytes[i];
    if (!pair) continue;
    ++i;
    hidden += high(bytes[i]) ? bytes[i] : kStandIn;
    kept += bytes[i];
  }
  std::string changed = change(hidden);
  std::size_t next = 0;
  for (char& c : changed) {
    if (high(c) && next < kept.size()) c = kept[next++];
  }
  return changed;
}

}  // namespace korvide::text

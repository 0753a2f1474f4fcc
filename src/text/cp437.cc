/*
 * Maps a code page 437 byte to UTF-8 text, to a printable picture, or to one plain ASCII
 * character. The first two return views into constant tables, so the results outlive the call and
 * nothing is allocated. `cp437_picture` handles the control bytes itself and hands the rest to
 * `cp437_char`, while `cp437_plain` works from byte ranges alone.
 */
#include "text/cp437.h"

#include <array>

#include "base/packed_texts.h"

namespace korvide::text {
namespace {

// 0x80 to 0xFF.
// clang-format off
constexpr std::string_view kUpperTexts[]{
    "\u00C7", "\u00FC", "\u00E9", "\u00E2", "\u00E4", "\u00E0", "\u00E5", "\u00E7",  // 80 Çüéâäàåç
    "\u00EA", "\u00EB", "\u00E8", "\u00EF", "\u00EE", "\u00EC", "\u00C4", "\u00C5",  // 88 êëèïîìÄÅ
    "\u00C9", "\u00E6", "\u00C6", "\u00F4", "\u00F6", "\u00F2", "\u00FB", "\u00F9",  // 90 ÉæÆôöòûù
    "\u00FF", "\u00D6", "\u00DC", "\u00A2", "\u00A3", "\u00A5", "\u20A7", "\u0192",  // 98 ÿÖÜ¢£¥₧ƒ
    "\u00E1", "\u00ED", "\u00F3", "\u00FA", "\u00F1", "\u00D1", "\u00AA", "\u00BA",  // A0 áíóúñÑªº
    "\u00BF", "\u2310", "\u00AC", "\u00BD", "\u00BC", "\u00A1", "\u00AB", "\u00BB",  // A8 ¿⌐¬½¼¡«»
    "\u2591", "\u2592", "\u2593", "\u2502", "\u2524", "\u2561", "\u2562", "\u2556",  // B0 ░▒▓│┤╡╢╖
    "\u2555", "\u2563", "\u2551", "\u2557", "\u255D", "\u255C", "\u255B", "\u2510",  // B8 ╕╣║╗╝╜╛┐
    "\u2514", "\u2534", "\u252C", "\u251C", "\u2500", "\u253C", "\u255E", "\u255F",  // C0 └┴┬├─┼╞╟
    "\u255A", "\u2554", "\u2569", "\u2566", "\u2560", "\u2550", "\u256C", "\u2567",  // C8 ╚╔╩╦╠═╬╧
    "\u2568", "\u2564", "\u2565", "\u2559", "\u2558", "\u2552", "\u2553", "\u256B",  // D0 ╨╤╥╙╘╒╓╫
    "\u256A", "\u2518", "\u250C", "\u2588", "\u2584", "\u258C", "\u2590", "\u2580",  // D8 ╪┘┌█▄▌▐▀
    "\u03B1", "\u00DF", "\u0393", "\u03C0", "\u03A3", "\u03C3", "\u00B5", "\u03C4",  // E0 αßΓπΣσµτ
    "\u03A6", "\u0398", "\u03A9", "\u03B4", "\u221E", "\u03C6", "\u03B5", "\u2229",  // E8 ΦΘΩδ∞φε∩
    "\u2261", "\u00B1", "\u2265", "\u2264", "\u2320", "\u2321", "\u00F7", "\u2248",  // F0 ≡±≥≤⌠⌡÷≈
    "\u00B0", "\u2219", "\u00B7", "\u221A", "\u207F", "\u00B2", "\u25A0", "\u00A0",  // F8 °∙·√ⁿ²■ (the last: no-break space)
};
// clang-format on

// 0x00 to 0x1F; 0x00 is drawn as a blank.
// clang-format off
constexpr std::string_view kControlPictureTexts[]{
    " ",      "\u263A", "\u263B", "\u2665", "\u2666", "\u2663", "\u2660", "\u2022",  // 00  ☺☻♥♦♣♠•
    "\u25D8", "\u25CB", "\u25D9", "\u2642", "\u2640", "\u266A", "\u266B", "\u263C",  // 08 ◘○◙♂♀♪♫☼
    "\u25BA", "\u25C4", "\u2195", "\u203C", "\u00B6", "\u00A7", "\u25AC", "\u21A8",  // 10 ►◄↕‼¶§▬↨
    "\u2191", "\u2193", "\u2192", "\u2190", "\u221F", "\u2194", "\u25B2", "\u25BC",  // 18 ↑↓→←∟↔▲▼
};
// clang-format on

// Packed: the tables need no relocation when the program starts.
constexpr auto kUpper = base::pack_texts<3>(kUpperTexts);
constexpr auto kControlPictures = base::pack_texts<3>(kControlPictureTexts);
// The lookups lean on these sizes: `byte - 0x80` runs up to 127, and the picture count is the
// bound that separates control bytes from 0x20 and up.
static_assert(kUpper.size() == 128 && kControlPictures.size() == 32);

// Stands apart from the other control bytes, at the end of the ASCII range, so the picture table
// does not reach it.
constexpr std::uint8_t kDelete = 0x7F;
constexpr std::string_view kDeletePicture = "\u2302";  // ⌂

// Every byte below 0x80 stands for itself.
constexpr std::array<char, 128> kAscii = [] {
  // A view needs a byte in memory to point at; this table gives each ASCII value one that lasts.
  std::array<char, 128> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
  return bytes;
}();

}  // namespace

std::string_view cp437_char(std::uint8_t byte) {
  if (byte >= 0x80) return kUpper[byte - 0x80].view();
  // The length is given outright, so 0x00 yields a view of one NUL byte and not an empty one.
  return std::string_view(&kAscii[byte], 1);
}

std::string_view cp437_picture(std::uint8_t byte) {
  if (byte < kControlPictures.size()) return kControlPictures[byte].view();
  if (byte == kDelete) return kDeletePicture;
  return cp437_char(byte);
}

char cp437_plain(std::uint8_t byte) {
  constexpr std::uint8_t kFirstBox = 0xB3;  // │
  constexpr std::uint8_t kLastBox = 0xDA;   // ┌
  if (byte < 0x80) return static_cast<char>(byte);
  // Sorts out letters, shades and blocks first, so that the default below meets box-drawing bytes
  // only. 0xB0 (░) and 0xDB (█) fall just outside and give '?'.
  if (byte < kFirstBox || byte > kLastBox) return '?';
  switch (byte) {
    case 0xB3:
    case 0xBA: return '|';
    case 0xC4: return '-';
    case 0xCD: return '=';
    // Corners, tees and crossings, single, double or mixed: 0xC5 (┼) and 0xC9 (╔) both give '+'.
    default: return '+';
  }
}

}  // namespace korvide::text

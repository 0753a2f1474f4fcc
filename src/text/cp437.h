// Code page 437, the character set the listing is drawn in, as Unicode: the
// text form of the listing writes each byte as its character in UTF-8. The
// table is the program's own, so a static binary needs no conversion modules.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvide::text {

// The UTF-8 of one code page 437 byte by the standard table: bytes below
// 0x80 are themselves, control bytes included.
std::string_view cp437_char(std::uint8_t byte);

// The same, except that a control byte (0x00 to 0x1F, 0x7F) gives the
// picture the code page draws for it ("☺" for 0x01, "←" for 0x1B, "⌂" for
// 0x7F; a blank for 0x00), so a text taken from a file cannot drive a
// terminal.
std::string_view cp437_picture(std::uint8_t byte);

// What a terminal that does not speak UTF-8 is shown for a code page 437
// byte: ASCII as it is, a box-drawing character as the ASCII line it draws
// ("=" double and "-" single across, "|" down, "+" where lines meet), and
// every other byte from 0x80 up as "?".
char cp437_plain(std::uint8_t byte);

}  // namespace korvide::text

// Expected listings are written in the test source as UTF-8 box-drawing
// text; these turn them into the code page 437 bytes the program writes,
// and the program's bytes back into UTF-8 for readable failure messages.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvide::testing {

// ASCII stays as it is; the 13 frame characters become their single bytes.
// Any other non-ASCII character throws std::invalid_argument, so a typo in
// an expected page cannot pass unnoticed.
std::string to_cp437(std::string_view utf8);

// The reverse for the 13 frame bytes; other bytes from 0x80 up and control
// bytes other than CR and LF are shown as <XX>.
std::string from_cp437(std::string_view bytes);

// The reference for the listing's text form, made by Python's own cp437
// codec (tests/support/cp437_reference.py, run with /usr/bin/python3):
// UTF-8, CR dropped, every control byte other than LF and FF drawn as its
// picture, and every FF at the start of a line (the blanks before it
// dropped, an LF before it where its line had none). Throws when the
// reference cannot be run.
std::string reference_text_form(std::string_view listing);

// The same for the plain form of a terminal without UTF-8, for a listing
// whose file texts hold no byte from 0x80 up: the text form with every box
// character as the ASCII line it draws (by its Unicode name), every other
// character outside ASCII and every control byte but LF and FF as "?".
std::string reference_plain_form(std::string_view listing);

// Byte 0 to 255 of code page 437 by the same reference: the UTF-8 of its
// character and of its picture.
struct ReferenceChar {
  std::string character;
  std::string picture;
};
std::vector<ReferenceChar> reference_cp437_table();

}  // namespace korvide::testing

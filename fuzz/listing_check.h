// What a complete listing looks like from its bytes alone: pages split by
// the print device's page eject (FF CR), each page framed from its top
// border (first byte 0xC9) to its bottom border and page-number row, every
// framed row 80 columns wide, and one form feed after the last page number
// as the very last byte.
#pragma once

#include <string>

namespace korvide::fuzz {

// Aborts through fuzz_failure() when `listing` is not complete. With
// `strict` false (copied texts hold CR, LF or FF) only the first and the
// last byte are checked.
void check_listing(const std::string& listing, bool strict);

// Aborts through fuzz_failure() when `text` is not the text form of the
// listing `design`: read back character by character (a character, or a
// control byte's picture, as the code page 437 byte it stands for), it must
// give the design's bytes with some CRs left out (and, where a form feed
// starts a line, the blanks before it left out and an LF put in), and it
// holds no control byte but LF and FF, and no FF that does not start a line.
void check_text_form(const std::string& design, const std::string& text);

}  // namespace korvide::fuzz

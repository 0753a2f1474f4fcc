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

}  // namespace korvide::fuzz

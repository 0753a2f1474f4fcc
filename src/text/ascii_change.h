// Letter case changed in a name's bytes where its code page reads ASCII
// characters only. In a double-byte page the second byte of a pair may be
// an ASCII letter (in 932, 936, 949 and 950 alike): raised or lowered as a
// byte, it would make the pair another character.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "text/code_pages.h"

namespace korvide::text {

// A change of a text's ASCII bytes: it may raise or lower them, drop or
// add some, but keeps every byte above 0x7F, in order.
using AsciiChange = std::function<std::string(std::string_view)>;

// `change` made to `bytes`, with the second bytes of the pairs `page`
// defines out of its reach (a byte above 0x7F stands in for each while it
// runs). For every other page it is `change(bytes)` itself.
std::string change_ascii(std::string_view bytes, CodePage page, const AsciiChange& change);

}  // namespace korvide::text

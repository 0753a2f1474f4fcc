// Texts for readers that take UTF-8: the bytes in table and index files are
// code page 437, and file names are the system's, UTF-8 when they are valid
// UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvide::text {

// Each byte as its code page 437 character in UTF-8; control bytes stay
// themselves.
std::string utf8_from_cp437(std::string_view text);

// The well-formed UTF-8 sequence at `at`, its length in `length`; nothing
// (and `length` 1) for a byte that starts none: a stray continuation byte,
// a cut sequence, an overlong form, a surrogate, a value above U+10FFFF.
std::optional<char32_t> utf8_char_at(std::string_view text, std::size_t at, std::size_t& length);

// True when the text is well-formed UTF-8: no stray continuation byte, no
// cut sequence, no overlong form, no surrogate, nothing above U+10FFFF.
bool is_utf8(std::string_view text);

// A file name as it is when it is valid UTF-8, else its bytes read as code
// page 437, so that every name can be shown.
std::string utf8_name(std::string_view name);

// UTF-8 text in ASCII for a reader that takes nothing else: each character
// beyond ASCII (and each byte that is no part of one) becomes "?".
std::string ascii_with_questions(std::string_view utf8);

}  // namespace korvide::text

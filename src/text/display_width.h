// How many terminal columns a UTF-8 text takes: an East Asian wide or
// fullwidth character two, a combining mark or format character none, any
// other character one; and cutting a text to a number of columns without
// ever splitting a character.
#pragma once

#include <cstddef>
#include <string_view>

namespace korvide::text {

std::size_t display_width(std::string_view utf8);

// The longest start of `utf8` that takes at most `columns` columns, ending
// at a character boundary; the marks that follow the last character kept
// stay with it. A text that is not well-formed UTF-8 counts one column per
// byte of its bad sequences.
std::string_view cut_to_width(std::string_view utf8, std::size_t columns);

}  // namespace korvide::text

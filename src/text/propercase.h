// Turns a stored key expression into readable mixed case: a capital at the
// start of each word and after "_", "(", ")" and ",", small letters elsewhere,
// and four function names with their inner capital. Only ASCII letters change.
#pragma once

#include <string>
#include <string_view>

namespace korvide::text {

std::string PROPERCASE(std::string CSTRING);
std::string CAP_FIRST(std::string text);
long CHR_COUNT(std::string_view character, std::string_view text);
long AT_NEXT(std::string_view character, std::string_view text, long n);

}  // namespace korvide::text

// Fixed-width texts of numbers, dates and titles for the listing. Every
// result has an exact number of characters, because the listing places each
// one at a fixed column; none of these fail or keep state.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace korvide::output {

std::string FMT_PICT(long long value, std::string_view picture);
std::string NUM_TEXT(long long value, int width = 10);
double LEADING_NUMBER(std::string_view text);
std::string TRIM_LEFT(std::string_view text);
std::string TRIM_RIGHT(std::string_view text);
std::string CENTER_PAD(std::string_view text, int width, char fill);
std::string REPEAT_CHAR(char c, int count);
std::string DAY_NAME(const platform::Date& date);
std::string MONTH_NAME(const platform::Date& date);

// The number text of a value that may have decimals: rounded to `decimals`
// places (halves away from zero), right-aligned in `width` characters, or
// `width` asterisks when it does not fit. NUM_TEXT (and FMT_PICT through
// it) builds whole numbers without it, exactly; the clock time's hour comes
// from here.
std::string number_text(double value, int width, int decimals = 0);

}  // namespace korvide::output

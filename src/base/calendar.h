// The Gregorian calendar, extended backwards, and the digits of dates and
// times of day: one place for the listing's day and month names, the
// structure document's dates and the times directory entries carry.
#pragma once

#include <string>
#include <string_view>

namespace korvide::base {

// The last two decimal digits of a number not below 0: "07" for 7.
std::string two_digits(int n);

bool is_leap_year(int year);
// Whether `month` and `day` name a day of `year`.
bool is_date(int year, int month, int day);

// "Sunday" to "Saturday"; a day past the end of its month counts on into the
// next. Empty for a month outside 1 to 12 or a day outside 1 to 31.
std::string_view day_name(int year, int month, int day);
// "January" to "December"; empty outside 1 to 12.
std::string_view month_name(int month);

// "2024-03-15": the year in four digits, the month and day in two.
std::string iso_date(int year, int month, int day);

// "hh:mm:ss" with the seconds rounded down to an even number, as directory
// entries keep them.
std::string entry_time(int hour, int minute, int second);

}  // namespace korvide::base

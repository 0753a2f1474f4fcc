/*
 * Converts a year, month and day into a count of days and takes the weekday from that count,
 * checks dates, and writes dates and times as digits. No state is kept between calls, so the
 * functions can be called in any order. The name lookups answer bad input with an empty text,
 * while the formatters check nothing and simply keep the low digits.
 */
#include "base/calendar.h"

#include <array>
#include <cstddef>

namespace korvide::base {
namespace {

// Days from 1 January 1970.
long long days_from_civil(long long y, unsigned m, unsigned d) {
  // Years are counted from March here, which puts the leap day last: January and February belong
  // to the year before.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted first to keep yoe within 0 to
  // 399: year -1 gives era -1 and yoe 399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: 1 March gives 0, 1 January gives (1530 + 2) / 5 = 306.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

}  // namespace

std::string two_digits(int n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool is_date(int year, int month, int day) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1) return false;
  const int last = kDays[static_cast<std::size_t>(month - 1)] + (month == 2 && is_leap_year(year));
  return day <= last;
}

std::string_view day_name(int year, int month, int day) {
  static constexpr std::array<std::string_view, 7> kNames = {
      "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  if (month < 1 || month > 12 || day < 1 || day > 31) return {};
  const long long days =
      days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // Day 0 of the count, 1 January 1970, was a Thursday.
  const long long weekday = ((days + 4) % 7 + 7) % 7;
  // The second modulo keeps dates before 1970 in range: day -5 gives -1, then 6, Saturday.
  return kNames[static_cast<std::size_t>(weekday)];
}

std::string_view month_name(int month) {
  static constexpr std::array<std::string_view, 12> kNames = {
      "January", "February", "March",     "April",   "May",      "June",
      "July",    "August",   "September", "October", "November", "December"};
  if (month < 1 || month > 12) return {};
  return kNames[static_cast<std::size_t>(month - 1)];
}

std::string iso_date(int year, int month, int day) {
  return two_digits(year / 100) + two_digits(year) + "-" + two_digits(month) + "-" +
         two_digits(day);
}

std::string entry_time(int hour, int minute, int second) {
  return two_digits(hour) + ":" + two_digits(minute) + ":" + two_digits(second - second % 2);
}

}  // namespace korvide::base

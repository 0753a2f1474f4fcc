/*
 * Checks that TIMEASAMPM puts the hour of an "HH:MM" text on the 12-hour clock and adds am or pm,
 * for chosen times, for each hour and for malformed text.
 */
#include "output/clock_time.h"

#include <gtest/gtest.h>

#include <string>

namespace korvide::output {
namespace {

TEST(TimeAsAmPm, WorkedTimes) {
  struct Case {
    const char* time;
    const char* result;
  };
  const Case cases[] = {
      {"00:00", "12:00 am"}, {"00:30", "12:30 am"}, {"01:05", " 1:05 am"}, {"09:41", " 9:41 am"},
      {"11:59", "11:59 am"}, {"12:00", "12:00 pm"}, {"12:45", "12:45 pm"}, {"13:00", " 1:00 pm"},
      {"21:07", " 9:07 pm"}, {"23:59", "11:59 pm"}, {"  :  ", "  :  "},    {" 9:30", " 9:30 am"},
  };
  for (const Case& c : cases) EXPECT_EQ(TIMEASAMPM(c.time), c.result) << c.time;
}

TEST(TimeAsAmPm, EveryHourOfTheDay) {
  // Indexed by the 24-hour value. One-digit hours carry a leading blank, so the result stays 8
  // characters wide: 13 gives " 1:37 pm".
  const char* const expected_hour[24] = {"12", " 1", " 2", " 3", " 4", " 5", " 6", " 7",
                                         " 8", " 9", "10", "11", "12", " 1", " 2", " 3",
                                         " 4", " 5", " 6", " 7", " 8", " 9", "10", "11"};
  for (int h = 0; h < 24; ++h) {
    const std::string hh =
        std::string(1, static_cast<char>('0' + h / 10)) + static_cast<char>('0' + h % 10);
    const std::string result = TIMEASAMPM(hh + ":37");
    ASSERT_EQ(result.size(), 8u) << hh;
    EXPECT_EQ(result, std::string(expected_hour[h]) + ":37" + (h < 12 ? " am" : " pm")) << hh;
  }
}

TEST(TimeAsAmPm, OddInputsDoNotBreakIt) {
  // An empty text counts as hour 0, hence 12, while blanks come back unchanged; 99 gives 99 - 12 =
  // 87.
  EXPECT_EQ(TIMEASAMPM(""), "12 am");
  EXPECT_EQ(TIMEASAMPM("  "), "  ");
  EXPECT_EQ(TIMEASAMPM("7"), " 7 am");
  EXPECT_EQ(TIMEASAMPM("99:00"), "87:00 pm");
}

}  // namespace
}  // namespace korvide::output

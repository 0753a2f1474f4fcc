/*
 * Checks functions that turn numbers, dates and strings into text, comparing whole strings so that
 * one misplaced blank fails. Several tests walk a table of inputs and expected texts; a mismatch
 * reports its input and the remaining rows still run. In the numeric tests a value too wide for
 * its field becomes asterisks across the full width, never a longer text.
 */
#include "output/value_format.h"

#include <gtest/gtest.h>

#include <string>

namespace korvide::output {
namespace {

// The blanks are given as counts so that a row shows its alignment. before, the length of visible
// and after add up to the picture's width without its function part: 0 + 2 + 3 = 5 for 50 in "@B
// 9,999".
struct PictCase {
  const char* picture;
  long long value;
  const char* visible;
  int before;
  int after;
};

// Neither count may be negative, since the cast would turn -1 into a huge length and the string
// constructor would throw.
std::string padded(const PictCase& c) {
  return std::string(static_cast<std::size_t>(c.before), ' ') + c.visible +
         std::string(static_cast<std::size_t>(c.after), ' ');
}

TEST(FmtPict, ListingPicturesGiveExactCharacters) {
  // A minus sign uses up a position: -123 takes four of the five in "9,999". A comma with no digit
  // before it is dropped, and the freed position becomes a blank.
  const PictCase cases[] = {
      {"@B 9,999", 0, "0", 0, 4},
      {"@B 9,999", 50, "50", 0, 3},
      {"@B 9,999", 999, "999", 0, 2},
      {"@B 9,999", 1234, "1,234", 0, 0},
      {"@B 9,999", 10000, "*****", 0, 0},
      {"@B 9,999,999", 0, "0", 0, 8},
      {"@B 9,999,999", 1500, "1,500", 0, 4},
      {"@B 9,999,999", 1234567, "1,234,567", 0, 0},
      {"@B 9,999,999", 10000000, "*********", 0, 0},
      {"@B 9,999,999", 4294967295LL, "*********", 0, 0},
      {"@B 99,999", 258, "258", 0, 3},
      {"@B 99,999", 32767, "32,767", 0, 0},
      {"@B 99,999", 100000, "******", 0, 0},
      {"999", 5, "5", 2, 0},
      {"999", 0, "0", 2, 0},
      {"999", 1000, "***", 0, 0},
      {"9,999", 10, "10", 3, 0},
      {"9,999", 1000, "1,000", 0, 0},
      {"9,999", 9999, "9,999", 0, 0},
      {"9,999", 65535, "*****", 0, 0},
      {"9,999", -123, "-123", 1, 0},
      {"9,999", -1, "-1", 3, 0},
      {"@B 9,999", -123, "-123", 0, 1},
      {"9,999,999", -1234, "-1,234", 3, 0},
      {"9,999,999", -123456, "-123,456", 1, 0},
      {"@b 9,999", 50, "50", 0, 3},  // function letters in either case
  };
  for (const PictCase& c : cases) {
    EXPECT_EQ(FMT_PICT(c.value, c.picture), padded(c)) << c.picture << " of " << c.value;
  }
}

TEST(FmtPict, WithoutLeftAlignTheBlanksStayInFront) {
  EXPECT_EQ(FMT_PICT(50, "9,999"), "   50");
  EXPECT_EQ(FMT_PICT(1500, "9,999,999"), "    1,500");
}

TEST(NumText, RightAlignsOrFillsWithAsterisks) {
  struct Case {
    long long value;
    int width;
    const char* text;
  };
  // The sign counts towards the width, so -50 does not fit in 2. A width of zero or less gives
  // empty text, not asterisks. The smallest long long is written as a subtraction because its
  // magnitude does not fit the type as a literal.
  const Case cases[] = {
      {1, 10, "         1"},
      {1996, 4, "1996"},
      {9, 2, " 9"},
      {0, 2, " 0"},
      {10, 2, "10"},
      {12, 2, "12"},
      {100, 2, "**"},
      {-5, 3, " -5"},
      {-50, 2, "**"},
      {4294967295LL, 10, "4294967295"},
      {-9223372036854775807LL - 1, 20, "-9223372036854775808"},
      {5, 0, ""},
      {-5, -3, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NUM_TEXT(c.value, c.width), c.text) << c.value << " in " << c.width;
  }
  // Without a width the field is ten wide: eight blanks and two digits.
  EXPECT_EQ(NUM_TEXT(12), "        12");
  EXPECT_EQ(TRIM_LEFT(NUM_TEXT(12)), "12");
}

TEST(NumberText, RoundsHalvesAwayFromZero) {
  struct Case {
    double value;
    int width;
    int decimals;
    const char* text;
  };
  // Rounding comes before the width check: 99.5 becomes 100, which fits in 3 but overflows 2. The
  // 0.5 and -2.5 rows would fail under rounding to even, which gives 0 and -2.
  const Case cases[] = {
      {31.5, 3, 0, " 32"}, {0.5, 2, 0, " 1"},    {99.5, 3, 0, "100"},   {99.5, 2, 0, "**"},
      {-0.5, 2, 0, "-1"},  {31.4, 3, 0, " 31"},  {1.25, 5, 1, "  1.3"}, {0.05, 4, 2, "0.05"},
      {3, 6, 2, "  3.00"}, {-2.5, 4, 0, "  -3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(number_text(c.value, c.width, c.decimals), c.text) << c.value;
  }
}

TEST(LeadingNumber, ReadsTheNumberAtTheStart) {
  struct Case {
    const char* text;
    double value;
  };
  // Reading stops at the first character that cannot continue the number, so "09:30" gives 9; with
  // no number in front the result is 0.
  const Case cases[] = {
      {"09:30", 9},       {" 9:30", 9},  {"13:05", 13}, {"", 0},         {"AB12", 0}, {":12", 0},
      {" \t\r\n42x", 42}, {"-7:00", -7}, {"+3", 3},     {"2.75:", 2.75}, {"5.", 5},   {"  ", 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(LEADING_NUMBER(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(Trim, LeftTakesAllBlankKindsRightOnlySpaces) {
  EXPECT_EQ(TRIM_LEFT(" \t\r\n a b "), "a b ");
  // The tab ends the trimming from the right, so only the two spaces after it go.
  EXPECT_EQ(TRIM_RIGHT("  a b \t  "), "  a b \t");
  EXPECT_EQ(TRIM_LEFT("    "), "");
  EXPECT_EQ(TRIM_RIGHT("    "), "");
  EXPECT_EQ(TRIM_RIGHT(""), "");
  EXPECT_EQ(TRIM_RIGHT(FMT_PICT(50, "@B 9,999")), "50");
}

TEST(CenterPad, SmallerHalfOfTheFillGoesLeft) {
  const std::string fourteen(14, 'T');
  const std::string even = CENTER_PAD(fourteen, 78, '=');
  EXPECT_EQ(even, std::string(32, '=') + fourteen + std::string(32, '='));
  const std::string nine(9, 'N');
  // 78 - 9 leaves 69 fill characters, an odd number: 34 go left and 35 right.
  EXPECT_EQ(CENTER_PAD(nine, 78, '='), std::string(34, '=') + nine + std::string(35, '='));
  EXPECT_EQ(CENTER_PAD("", 5, '\xCD'), std::string(5, '\xCD'));
  // Text longer than the width loses its end and gets no fill.
  EXPECT_EQ(CENTER_PAD("ABCDEFGH", 5, '-'), "ABCDE");
  EXPECT_EQ(CENTER_PAD("ABCDE", 5, '-'), "ABCDE");
  EXPECT_EQ(CENTER_PAD("AB", 0, '-'), "");
}

TEST(RepeatChar, CountsFromZero) {
  EXPECT_EQ(REPEAT_CHAR('\xCD', 3), "\xCD\xCD\xCD");
  EXPECT_EQ(REPEAT_CHAR('x', 0), "");
  EXPECT_EQ(REPEAT_CHAR('x', -2), "");
}

TEST(DayAndMonthName, GregorianWeekdayAndEnglishNames) {
  struct Case {
    platform::Date date;
    const char* day;
    const char* month;
  };
  // The rows cover all seven weekdays and twelve months, with dates on both sides of 1970. The
  // all-zero date gives empty text for both names.
  const Case cases[] = {
      {{1996, 3, 15}, "Friday", "March"},
      {{1970, 1, 1}, "Thursday", "January"},
      {{2000, 2, 29}, "Tuesday", "February"},
      {{1900, 3, 1}, "Thursday", "March"},  // 1900 was no leap year
      {{1899, 12, 31}, "Sunday", "December"},
      {{2024, 6, 1}, "Saturday", "June"},
      {{2023, 7, 3}, "Monday", "July"},
      {{2023, 8, 1}, "Tuesday", "August"},
      {{2023, 9, 6}, "Wednesday", "September"},
      {{2023, 10, 1}, "Sunday", "October"},
      {{2023, 11, 3}, "Friday", "November"},
      {{2023, 4, 1}, "Saturday", "April"},
      {{2023, 5, 1}, "Monday", "May"},
      {{0, 0, 0}, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DAY_NAME(c.date), c.day) << c.date.year << "-" << c.date.month << "-" << c.date.day;
    EXPECT_EQ(MONTH_NAME(c.date), c.month) << c.date.month;
  }
}

}  // namespace
}  // namespace korvide::output

/*
 * Checks the splitting of names into directory and file, wildcard matching, entry times and ASCII
 * upper case, mostly from tables of input and expected result.
 */
#include "base/name_match.h"

#include <gtest/gtest.h>

#include "base/calendar.h"

namespace korvide::base {
namespace {

TEST(NameMatch, SplitsAtTheLastSeparatorOfEitherKind) {
  struct Case {
    const char* name;
    const char* directory;
    const char* file;
  };
  const Case cases[] = {
      {"CUST.*", "", "CUST.*"},         {"DATA\\CUST.*", "DATA\\", "CUST.*"},
      {"a/b\\c.dbf", "a/b\\", "c.dbf"}, {"C:\\DATA\\", "C:\\DATA\\", ""},
      {"C:CUST", "", "C:CUST"},         {"/", "/", ""},
  };
  for (const Case& c : cases) {
    SplitName split = split_name(c.name);
    EXPECT_EQ(split.directory, c.directory) << c.name;
    EXPECT_EQ(split.file, c.file) << c.name;
  }
  // Leading, doubled and trailing separators yield no empty components.
  EXPECT_EQ(path_components("\\a//b\\\\c/"), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(NameMatch, WildcardsAgainstNames) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // "CUST.*" takes a name without a period, but "A.B.*" refuses "A.B", which already has one. The
  // pattern of repeated "*A" has very many ways to fail, which is costly for a matcher that tries
  // them all. Case folds for ASCII letters only, so bytes E9 and C9 stay different.
  const Case cases[] = {
      {"*", "", true},
      {"*.*", "CUST", true},
      {"*.*", ".X", true},
      {"CUST.*", "CUST", true},
      {"CUST.*", "CUSTX", false},
      {"C*.*", "CUSTX", true},
      {"A.B.*", "A.B", false},
      {"a?c", "ABC", true},
      {"a?c", "AC", false},
      {"*A*A*A*B", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAC", false},
      {"*X", "AXBX", true},
      {"\xe9*", "\xe9T\xc9", true},
      {"\xe9", "\xc9", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wildcard_match(c.pattern, c.name), c.match) << c.pattern << " vs " << c.name;
  }
}

TEST(NameMatch, EntryTimeDropsAnOddSecond) {
  // Seconds go down to the even number: 9 becomes 8 and 59 becomes 58.
  EXPECT_EQ(entry_time(14, 7, 9), "14:07:08");
  EXPECT_EQ(entry_time(0, 0, 0), "00:00:00");
  EXPECT_EQ(entry_time(23, 59, 59), "23:59:58");
  EXPECT_EQ(upper_ascii("cust\xe9.dbf"), "CUST\xe9.DBF");
}

}  // namespace
}  // namespace korvide::base

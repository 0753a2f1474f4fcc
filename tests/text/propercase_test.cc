#include "text/propercase.h"

#include <gtest/gtest.h>

#include <string>

namespace korvide::text {
namespace {

TEST(Propercase, StoredKeysBecomeMixedCase) {
  struct Case {
    const char* key;
    const char* after_cap_first;
    const char* result;
  };
  const Case cases[] = {
      {"UPPER(LAST_NAME)+DTOS(HIRED)", "Upper(last_name)+dtos(hired)",
       "Upper(Last_Name)+dtos(Hired)"},
      {"DTOS(HIRED)+UPPER(LAST_NAME)", "Dtos(hired)+upper(last_name)",
       "DtoS(Hired)+upper(Last_Name)"},
      {"LAST_NAME+FIRST_NAME", "Last_name+first_name", "Last_Name+first_Name"},
      {"CUST_ID + DTOC(ORDERED)", "Cust_id + Dtoc(ordered)", "Cust_Id + DtoC(Ordered)"},
      {"SUBSTR(ZIP,1,5)", "Substr(zip,1,5)", "SubStr(Zip,1,5)"},
      {"UPPER(SUBSTR(NAME,1,3))", "Upper(substr(name,1,3))", "Upper(SubStr(Name,1,3))"},
      {"CTOD(DUE)", "Ctod(due)", "CtoD(Due)"},
      {"DESCEND(DTOS(DATE))", "Descend(dtos(date))", "Descend(DtoS(Date))"},
      {"STR(YEAR(D),4)+STR(MONTH(D),2)", "Str(year(d),4)+str(month(d),2)",
       "Str(Year(D),4)+str(Month(D),2)"},
      {"STR(100-RATE)", "Str(100-Rate)", "Str(100-Rate)"},
      {"last_name", "Last_name", "Last_Name"},
      {"", "", ""},
      // Every occurrence of a target is replaced, not only the first.
      {"DTOS(A)+X-DTOS(B)", "Dtos(a)+x-Dtos(b)", "DtoS(A)+x-DtoS(B)"},
      // A delimiter at the very end has nothing after it to raise.
      {"NAME_", "Name_", "Name_"},
      {"F(", "F(", "F("},
      // Delimiters raise whatever case the letter had; digits stay as they are.
      {"a_b(c)d,e", "A_b(c)d,e", "A_B(C)D,E"},
      {"x,1", "X,1", "X,1"},
      // The first character starts a word even when it is a separator.
      {" UPPER(NAME)", " upper(name)", " upper(Name)"},
      {"  AB CD", "  Ab Cd", "  Ab Cd"},
      {"A\tB-C  D", "A\tB-C  D", "A\tB-C  D"},
      {"A--BC", "A--Bc", "A--Bc"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CAP_FIRST(c.key), c.after_cap_first) << c.key;
    const std::string result = PROPERCASE(c.key);
    EXPECT_EQ(result, c.result) << c.key;
    EXPECT_EQ(result.size(), std::string(c.key).size()) << c.key;
  }
}

TEST(Propercase, BytesAboveAsciiAreNeverChanged) {
  // 0x81 and 0x9A are u-umlaut in lower and upper case in code page 437;
  // only ASCII letters have a case here.
  const std::string key =
      "\x81X_\x81y(\x9A"
      "A)\xE1,\xFF";
  const std::string result = PROPERCASE(key);
  EXPECT_EQ(result,
            "\x81x_\x81y(\x9A"
            "a)\xE1,\xFF");
  EXPECT_EQ(CAP_FIRST("\x9A"
                      "ABC \x81"
                      "DEF"),
            "\x9A"
            "abc \x81"
            "def");
}

TEST(ChrCountAndAtNext, FindOccurrencesByFirstByte) {
  EXPECT_EQ(CHR_COUNT("_", "A_B_C"), 2);
  EXPECT_EQ(CHR_COUNT("_X", "A_B_C"), 2);  // only the first byte counts
  EXPECT_EQ(CHR_COUNT("_", ""), 0);
  EXPECT_EQ(CHR_COUNT("", "A_B"), 0);
  EXPECT_EQ(CHR_COUNT("\xCD",
                      "\xCD"
                      "a\xCD"),
            2);

  EXPECT_EQ(AT_NEXT("_", "A_B_C", 1), 2);
  EXPECT_EQ(AT_NEXT("_", "A_B_C", 2), 4);
  EXPECT_EQ(AT_NEXT("_", "A_B_C", 3), 0);
  EXPECT_EQ(AT_NEXT("_", "A_B_C", 0), 0);
  EXPECT_EQ(AT_NEXT("", "A_B_C", 1), 0);
  EXPECT_EQ(AT_NEXT("(", "(", 1), 1);
}

}  // namespace
}  // namespace korvide::text

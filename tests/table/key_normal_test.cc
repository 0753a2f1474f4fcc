#include "table/key_normal.h"

#include <gtest/gtest.h>

namespace korvide::table {
namespace {

struct KeyCase {
  const char* stored;
  const char* reported;
  friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.stored; }
};

class CompactKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(CompactKey, Normalised) {
  EXPECT_EQ(normalise_compact_key(GetParam().stored), GetParam().reported);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, CompactKey,
    ::testing::Values(KeyCase{"upper(cust.name)  +  city", "UPPER(CUST->NAME) + CITY"},
                      KeyCase{"", ""}, KeyCase{"CUSTNO", "CUSTNO"},
                      // Quoted parts keep their case, blanks and periods.
                      KeyCase{"name + 'a.b  c'", "NAME + 'a.b  c'"},
                      KeyCase{"x = \"it's.x\" .and. y", "X = \"it's.x\" .AND. Y"},
                      KeyCase{"'one' + \"two\" + 'th\"ree'", "'one' + \"two\" + 'th\"ree'"},
                      // An unclosed quote keeps the rest as stored.
                      KeyCase{"a + 'open  .end", "A + 'open  .end"},
                      // Logical words keep their periods, in any case, and their closing
                      // period is not taken for an alias period.
                      KeyCase{"a.and.b", "A.AND.B"}, KeyCase{"a .or. b", "A .OR. B"},
                      KeyCase{".not.deleted()", ".NOT.DELETED()"},
                      KeyCase{"flag = .t.", "FLAG = .T."},
                      KeyCase{"iif(x,.F.,.T.)", "IIF(X,.F.,.T.)"},
                      KeyCase{"a.and..not.b", "A.AND..NOT.B"},
                      // Words that only begin like a logical word are aliases.
                      KeyCase{"orders.total", "ORDERS->TOTAL"}, KeyCase{"t.andy", "T->ANDY"},
                      KeyCase{"a.ort", "A->ORT"},
                      // A period before anything but a letter stays.
                      KeyCase{"str(price,10.2)", "STR(PRICE,10.2)"}, KeyCase{"a. b", "A. B"},
                      KeyCase{"end.", "END."}, KeyCase{"Table1.bin1", "TABLE1->BIN1"},
                      // Runs of blanks anywhere become one, trailing ones included; other
                      // bytes are kept.
                      KeyCase{"CODE                 ", "CODE "}, KeyCase{"  a\tb", " A\tB"},
                      KeyCase{"na\x84me", "NA\x84ME"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

}  // namespace
}  // namespace korvide::table

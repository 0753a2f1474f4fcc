#include "text/key_names.h"

#include <gtest/gtest.h>

namespace korvide::text {
namespace {

// Only the names a key reads from a table are fields: function names,
// strings, numbers and operators must never pass for one.
TEST(KeyNames, FieldsAndOtherTablesOfAKey) {
  struct Case {
    const char* key;
    std::vector<std::string> fields;
    std::vector<std::string> aliased;
  };
  const Case cases[] = {
      {"CUSTNO", {"CUSTNO"}, {}},
      {"upper(name)", {"NAME"}, {}},
      {"STR(balance,10)+DTOS(since)", {"BALANCE", "SINCE"}, {}},
      {"SUBSTR( name , 1, 3)", {"NAME"}, {}},
      {"NAME+\"NAME\"+'CITY'+[ZIP]", {"NAME"}, {}},
      {"TRIM(UPPER(facility))==\"AUDIO\"", {"FACILITY"}, {}},
      {"ACTIVE.AND..NOT.DELETED()", {"ACTIVE"}, {}},
      {"a .and. b .or. .t.", {"A", "B"}, {}},
      {"a AND b OR NOT c", {"A", "B", "C"}, {}},
      {"balance > 1.5E3 .AND. x=.NULL.", {"BALANCE", "X"}, {}},
      {"ABT->CODCLI+ABT -> NRODOC", {}, {"ABT->CODCLI", "ABT->NRODOC"}},
      {"orders.total+m.limit", {}, {"ORDERS.TOTAL", "M.LIMIT"}},
      {"NAME+NAME+name", {"NAME"}, {}},
      {"\"unclosed NAME", {}, {}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const KeyNames names = names_in_key(c.key);
    EXPECT_EQ(names.fields, c.fields);
    EXPECT_EQ(names.aliased, c.aliased);
  }
}

}  // namespace
}  // namespace korvide::text

#include "output/json_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace korvide::output {
namespace {

// The bytes a reader of the documents has always been given: the short
// escapes, lower-case \u00XX for the other control characters, and DEL,
// slashes and UTF-8 as they are.
TEST(JsonText, EscapesAsTheDocumentsAlwaysDid) {
  struct Case {
    std::string in;
    std::string out;
  };
  for (const Case& c :
       {Case{"plain", "\"plain\""}, Case{"A\"B\\C", R"("A\"B\\C")"},
        Case{"\b\f\n\r\t", R"("\b\f\n\r\t")"},
        Case{std::string("\x00\x01\x1a\x1f", 4), R"("\u0000\u0001\u001a\u001f")"},
        Case{"\x7f/\xc3\x9c\xe2\x95\x94", "\"\x7f/\xc3\x9c\xe2\x95\x94\""}, Case{"", "\"\""}}) {
    JsonText json;
    json.text(c.in);
    EXPECT_EQ(json.str(), c.out);
  }
}

TEST(JsonText, MembersAndElementsAreSeparatedInTheOrderWritten) {
  JsonText json;
  json.begin_object();
  json.key("n").number(std::numeric_limits<std::int64_t>::min());
  json.key("u").number(std::numeric_limits<std::uint64_t>::max());
  json.key("small").number(std::uint8_t{200});
  json.key("list").begin_array();
  json.null();
  json.boolean(true);
  json.begin_object();
  json.end_object();
  json.begin_array();
  json.end_array();
  json.text_or_null(std::nullopt);
  json.number_or_null(std::optional<int>(0));
  json.end_array();
  json.key("last").boolean(false);
  json.end_object();
  EXPECT_EQ(json.str(), R"({"n":-9223372036854775808,"u":18446744073709551615,"small":200,)"
                        R"("list":[null,true,{},[],null,0],"last":false})");
}

}  // namespace
}  // namespace korvide::output

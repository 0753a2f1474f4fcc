/*
 * Appends JSON to one string as the calls arrive, with a single comma flag in place of a stack of
 * open containers. Values and keys pass through before_value, which writes a due comma. Callers
 * must pair the brackets and name each member before its value.
 */
#include "output/json_text.h"

#include <array>
#include <charconv>

namespace korvide::output {

void JsonText::open(char bracket) {
  before_value();
  out_ += bracket;
  comma_ = false;
}

void JsonText::close(char bracket) {
  out_ += bracket;
  // The closed container is itself a value, so a following sibling needs a comma.
  comma_ = true;
}

void JsonText::null() {
  before_value();
  out_ += "null";
}

void JsonText::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
}

void JsonText::text(std::string_view value) {
  before_value();
  out_ += '"';
  append_escaped(value);
  out_ += '"';
}

void JsonText::text_or_null(const std::optional<std::string>& value) {
  if (value) {
    text(*value);
  } else {
    null();
  }
}

void JsonText::append_unsigned(std::uint64_t value) {
  // Twenty characters hold the longest value, 18446744073709551615.
  std::array<char, 20> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  out_.append(digits.data(), end);
}

void JsonText::append_signed(std::int64_t value) {
  std::array<char, 20> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  out_.append(digits.data(), end);
}

void JsonText::append_escaped(std::string_view value) {
  constexpr std::string_view kHex = "0123456789abcdef";
  std::size_t plain = 0;  // the start of the bytes not yet written
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Unsigned, so UTF-8 bytes from 0x80 up don't compare as negative and get escaped.
    const auto byte = static_cast<unsigned char>(value[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    out_.append(value.substr(plain, i - plain));
    plain = i + 1;
    switch (byte) {
      case '"': out_ += "\\\""; break;
      case '\\': out_ += "\\\\"; break;
      case '\b': out_ += "\\b"; break;
      case '\f': out_ += "\\f"; break;
      case '\n': out_ += "\\n"; break;
      case '\r': out_ += "\\r"; break;
      case '\t': out_ += "\\t"; break;
      default:
        out_ += "\\u00";
        out_ += kHex[byte >> 4];
        out_ += kHex[byte & 0x0F];
    }
  }
  // After a final escape, plain equals the size and this appends nothing.
  out_.append(value.substr(plain));
}

}  // namespace korvide::output

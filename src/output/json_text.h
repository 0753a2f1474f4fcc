// A compact JSON text written as it is built: members in the order they are
// written, no blanks, each string with the short escapes where there is one
// and \u00XX for the other control characters, every other byte as it is
// (the texts handed in are UTF-8 already). A document of a few kilobytes a
// table costs a pass over its bytes, not a tree of values to build, walk
// and free.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace korvide::output {

class JsonText {
 public:
  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  // The next value is the member of this name: one of the document's own,
  // plain ASCII with nothing to escape.
  JsonText& key(std::string_view name) {
    before_value();
    out_ += '"';
    out_ += name;
    out_ += "\":";
    comma_ = false;  // the member's value follows without one
    return *this;
  }

  void null();
  void boolean(bool value);
  void text(std::string_view value);
  template <typename Number>
  requires std::is_integral_v<Number> &&(!std::is_same_v<Number, bool>)void number(Number value) {
    before_value();
    if constexpr (std::is_signed_v<Number>) {
      append_signed(static_cast<std::int64_t>(value));
    } else {
      append_unsigned(static_cast<std::uint64_t>(value));
    }
  }
  // The text, or null when there is none.
  void text_or_null(const std::optional<std::string>& value);
  template <typename Number>
  void number_or_null(const std::optional<Number>& value) {
    if (value) {
      number(*value);
    } else {
      null();
    }
  }

  const std::string& str() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void open(char bracket);
  void close(char bracket);
  void before_value() {
    if (comma_) out_ += ',';
    comma_ = true;
  }
  void append_unsigned(std::uint64_t value);
  void append_signed(std::int64_t value);
  void append_escaped(std::string_view value);

  std::string out_;
  bool comma_ = false;  // a value came before in the same object or array
};

}  // namespace korvide::output

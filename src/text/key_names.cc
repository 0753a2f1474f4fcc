/*
 * Walks a key expression once from left to right and sorts the names it meets into plain fields
 * and fields qualified by an alias. names_in_key looks at one character, then calls the Scanner
 * method that consumes what begins there, so each pass of its loop must move the position forward.
 * The Scanner keeps that one position; mark and reset let the loop look past blanks for "(" or
 * "->" and come back when neither leads anywhere. Names are raised to upper case as they are read,
 * so spellings that differ only in case count as one.
 */
#include "text/key_names.h"

#include <algorithm>

#include "base/ascii.h"

namespace korvide::text {
namespace {

bool starts_name(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool in_name(char c) { return starts_name(c) || (c >= '0' && c <= '9'); }
bool blank(char c) { return c == ' ' || c == '\t'; }

void add_once(std::vector<std::string>& list, std::string name) {
  if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(std::move(name));
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  bool done() const { return at_ >= text_.size(); }
  // Past the end this gives NUL, which is no blank, name character or delimiter, so callers may
  // look ahead without a bounds check.
  char peek(std::size_t ahead = 0) const {
    return at_ + ahead < text_.size() ? text_[at_ + ahead] : '\0';
  }
  void skip_blanks() {
    while (!done() && blank(peek())) ++at_;
  }
  std::string name() {
    const std::size_t start = at_;
    while (!done() && in_name(peek())) ++at_;
    return base::upper_ascii(text_.substr(start, at_ - start));
  }
  // A string ends at the next delimiter of its kind; an unclosed one runs
  // to the end.
  void skip_string(char close) {
    // The opening quote goes first; the loop would otherwise stop on it at once, since it equals
    // `close`.
    ++at_;
    while (!done() && peek() != close) ++at_;
    if (!done()) ++at_;
  }
  // ".AND.", ".T.", ".NULL.": a period, letters, a period.
  bool skip_dotted_word() {
    std::size_t end = at_ + 1;
    while (end < text_.size() && starts_name(text_[end])) ++end;
    // On failure the position has not moved: for ".5" no letters follow the period, and the caller
    // goes on to step over it.
    if (end == at_ + 1 || end >= text_.size() || text_[end] != '.') return false;
    at_ = end + 1;
    return true;
  }
  // Tells "A.AND.B", where A is a field, from "A.TOTAL": the word must be listed and have its
  // closing period.
  bool dotted_word_follows() const {
    static constexpr std::string_view kWords[] = {"AND", "OR", "NOT", "T", "F", "Y", "N", "NULL"};
    std::size_t end = at_ + 1;
    while (end < text_.size() && starts_name(text_[end])) ++end;
    if (end >= text_.size() || text_[end] != '.') return false;
    const std::string word = base::upper_ascii(text_.substr(at_ + 1, end - at_ - 1));
    return std::find(std::begin(kWords), std::end(kWords), word) != std::end(kWords);
  }
  // Letters go with the digits, so the E of "1E5" is not taken for a field.
  void skip_number() {
    while (!done() && (in_name(peek()) || peek() == '.')) ++at_;
  }
  void step() { ++at_; }
  bool take(std::string_view text) {
    if (text_.substr(at_, text.size()) != text) return false;
    at_ += text.size();
    return true;
  }
  std::size_t mark() const { return at_; }
  void reset(std::size_t mark) { at_ = mark; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

KeyNames names_in_key(std::string_view expression) {
  KeyNames found;
  Scanner s(expression);
  while (!s.done()) {
    const char c = s.peek();
    if (c == '"' || c == '\'') {
      s.skip_string(c);
    } else if (c == '[') {
      s.skip_string(']');
    } else if (c == '.' && s.skip_dotted_word()) {
      // an operator or a constant
    } else if (c >= '0' && c <= '9') {
      s.skip_number();
    } else if (starts_name(c)) {
      std::string name = s.name();
      const std::size_t after = s.mark();
      s.skip_blanks();
      // The position stays at "(", so the arguments are scanned in later passes: "UPPER(NAME)"
      // gives NAME.
      if (s.peek() == '(') continue;  // a function
      if (s.take("->")) {
        s.skip_blanks();
        if (starts_name(s.peek())) {
          add_once(found.aliased, name + "->" + s.name());
          continue;
        }
      }
      // Back to the end of the name, so that only a period touching it can join an alias to a
      // field.
      s.reset(after);
      // "ALIAS.FIELD" (and "M.NAME", a memory variable), where the period
      // does not begin one of the dotted words.
      if (s.peek() == '.' && starts_name(s.peek(1)) && !s.dotted_word_follows()) {
        s.step();
        add_once(found.aliased, name + "." + s.name());
        continue;
      }
      if (name == "AND" || name == "OR" || name == "NOT") continue;
      add_once(found.fields, std::move(name));
    } else {
      // Guarantees progress on operators, parentheses, blanks and lone periods.
      s.step();
    }
  }
  return found;
}

}  // namespace korvide::text

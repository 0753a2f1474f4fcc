#include "text/propercase.h"

#include <array>
#include <utility>

#include "base/ascii.h"

namespace korvide::text {
namespace {

// Raising and lowering touch the ASCII letters only, so code page 437
// characters above 0x7F come through unchanged.
char raise(char c) { return base::upper_ascii(c); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_separator(char c) { return c == ' ' || c == '-' || c == '\t'; }

}  // namespace

std::string CAP_FIRST(std::string text) {
  if (text.empty()) return text;
  // The first character always starts the first word, even a separator: a
  // key that begins with a blank keeps that word in small letters.
  text[0] = raise(text[0]);
  bool after_separator = false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    char& c = text[i];
    if (is_separator(c)) {
      after_separator = true;
    } else if (after_separator) {
      c = raise(c);
      after_separator = false;
    } else {
      c = lower(c);
    }
  }
  return text;
}

long CHR_COUNT(std::string_view character, std::string_view text) {
  if (character.empty()) return 0;
  long count = 0;
  for (char c : text) count += c == character.front();
  return count;
}

long AT_NEXT(std::string_view character, std::string_view text, long n) {
  if (character.empty() || n < 1) return 0;
  long seen = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == character.front() && ++seen == n) return static_cast<long>(i) + 1;
  }
  return 0;
}

std::string PROPERCASE(std::string CSTRING) {
  static constexpr std::string_view CDELIMITER = "_(),";
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kReplacements = {{
      {"Dtos(", "DtoS("},
      {"Dtoc(", "DtoC("},
      {"Ctod(", "CtoD("},
      {"Substr(", "SubStr("},
  }};

  CSTRING = CAP_FIRST(std::move(CSTRING));
  for (char delimiter : CDELIMITER) {
    const std::string_view CCHAR(&delimiter, 1);
    const long NTOTAL = CHR_COUNT(CCHAR, CSTRING);
    for (long occurrence = 1; occurrence <= NTOTAL; ++occurrence) {
      const long NPOINTER = AT_NEXT(CCHAR, CSTRING, occurrence);
      // NPOINTER counts from 1, so it is also the index of the next character.
      const auto next = static_cast<std::size_t>(NPOINTER);
      if (NPOINTER > 0 && next < CSTRING.size()) CSTRING[next] = raise(CSTRING[next]);
    }
  }
  for (const auto& [target, replacement] : kReplacements) {
    for (std::size_t at = CSTRING.find(target); at != std::string::npos;
         at = CSTRING.find(target, at + replacement.size())) {
      CSTRING.replace(at, target.size(), replacement);
    }
  }
  return CSTRING;
}

}  // namespace korvide::text

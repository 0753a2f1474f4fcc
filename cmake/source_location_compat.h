// Forced into clang builds whose compiler lacks __builtin_source_location
// (clang 14 with the GNU library, which then leaves std::source_location
// out). The program only asks a location for its line, so the older line
// and file builtins are enough; they take the caller's place in default
// arguments exactly as the library's own version does.
#pragma once

#if __has_include(<source_location>)
#include <source_location>
#endif
#include <version>

#ifndef __cpp_lib_source_location
#include <cstdint>

namespace std {

struct source_location {
  static constexpr source_location current(std::uint_least32_t line = __builtin_LINE(),
                                           const char* file = __builtin_FILE(),
                                           const char* function = __builtin_FUNCTION()) noexcept {
    source_location where;
    where.line_ = line;
    where.file_ = file;
    where.function_ = function;
    return where;
  }
  constexpr source_location() noexcept = default;
  constexpr std::uint_least32_t line() const noexcept { return line_; }
  constexpr std::uint_least32_t column() const noexcept { return 0; }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr const char* function_name() const noexcept { return function_; }

 private:
  std::uint_least32_t line_ = 0;
  const char* file_ = "";
  const char* function_ = "";
};

}  // namespace std
#endif

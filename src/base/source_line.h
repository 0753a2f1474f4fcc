// The source line of a call, taken at the call site like a default argument
// of std::source_location, but also on compilers whose standard library
// lacks <source_location> (clang 14 with libstdc++ 12).
#pragma once

namespace korvide::base {

class SourceLine {
 public:
  static constexpr SourceLine current(unsigned line = __builtin_LINE()) noexcept {
    return SourceLine(line);
  }
  constexpr unsigned line() const noexcept { return line_; }

 private:
  constexpr explicit SourceLine(unsigned line) noexcept : line_(line) {}
  unsigned line_;
};

}  // namespace korvide::base

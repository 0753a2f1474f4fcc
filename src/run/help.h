// What a Linux user types first: --help and --version. They are answered on
// standard output before anything else is looked at, and end the run with
// exit code 0; the design's usage screen stays as it is, on the console.
#pragma once

#include <string>
#include <vector>

namespace korvide::run {

enum class InfoRequest { None, Help, Version };

// The first of "--help", "-h", "-?", "/?" (help) or "--version" among the
// words; None when there is neither.
InfoRequest info_request(const std::vector<std::string>& words);

// The help text: a usage line, one line for each option, the exit codes and
// where the manual is. Lines end in LF.
std::string help_text();

// "korvide X.Y.Z" and LF, the version the program was built as.
std::string version_text();

}  // namespace korvide::run

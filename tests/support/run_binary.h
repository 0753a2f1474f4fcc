// Runs a built program the way a script would: given words, standard input
// from a pipe (never a terminal), in a given directory; captures the exit
// code and the bytes of standard output (a pipe, or a terminal when asked)
// and standard error.
#pragma once

#include <string>
#include <vector>

#include "support/temp_dir.h"  // where such runs usually take place

namespace korvide::testing {

// The CR LF with which a run ends when its last console byte was no line end
// (a question answered with Default or Retry, say).
inline const std::string kRunEndsTheLine = "\r\n";

struct BinaryRun {
  int exit_code = -1;  // 128 + signal when the program was killed
  std::string out;     // standard output (the standard printer device)
  std::string err;     // standard error (the console)
  bool timed_out = false;
};

struct BinaryRequest {
  std::vector<std::string> args;  // without the program name
  std::string input;              // written to standard input, which is then closed
  std::string working_dir;        // empty: the current directory
  // "NAME=value", added to the environment in place of any inherited NAME.
  // LC_ALL, LC_CTYPE and LANG are never inherited: a run has the locale
  // named here, or none (for korvide: no UTF-8, the design's bytes on
  // standard output).
  std::vector<std::string> extra_env;
  std::string program;  // empty: the built korvide
  int timeout_seconds = 30;
  // Standard output a pseudo-terminal in raw mode, so its bytes arrive as
  // written (no LF turned into CR LF); standard error stays a pipe.
  bool stdout_terminal = false;
};

BinaryRun run_binary(const BinaryRequest& request);

// The built korvide with these words in `dir`, standard input empty.
BinaryRun run_korvide(const std::vector<std::string>& args, const std::string& dir,
                      const std::string& input = "");

}  // namespace korvide::testing

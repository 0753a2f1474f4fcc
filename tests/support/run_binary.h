// Runs a built program the way a script would: given words, standard input
// from a pipe (never a terminal), in a given directory; captures the exit
// code and the bytes of standard output (a pipe, or a terminal when asked)
// and standard error.
#pragma once

#include <string>
#include <vector>

namespace korvide::testing {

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

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // `relative` may hold "/" for subdirectories, which are made as needed.
  void write(const std::string& relative, const std::string& bytes) const;
  std::string read(const std::string& relative) const;  // throws when missing
  bool exists(const std::string& relative) const;
  // The names in the directory itself, sorted.
  std::vector<std::string> names() const;

 private:
  std::string path_;
};

}  // namespace korvide::testing

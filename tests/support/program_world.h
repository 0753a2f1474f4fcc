// One run of the whole program on the in-memory platform as a user at the
// console has it: the answers typed to the failure report (each may first
// change the world, as a user does who frees a file and then retries), the
// console text, the exit code, and what became of the files. Any call to
// the file services can be failed, and another program's doings hooked into
// the run at any call (the list file's create falls between opening the
// table and the listing).
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/forwarding_file_system.h"
#include "support/memory_platform.h"
#include "support/run_binary.h"
#include "support/users_files.h"

namespace korvide::testing {

class ProgramWorld {
 public:
  ProgramWorld();

  MemoryFileSystem& files() { return mp_.files; }
  // The program's file services: fail a call here, or step in before one.
  ForwardingFileSystem& calls() { return mp_.calls; }
  MemoryPlatform& memory() { return mp_; }
  platform::MemoryEnvironment& environment() { return mp_.environment; }
  // What standard output is for the run (a pipe unless set).
  void set_printer_kind(platform::StreamKind kind) { mp_.platform().printer_kind = kind; }

  // The answer to the next question; `before` runs just before it is given.
  ProgramWorld& answer(std::string text, std::function<void()> before = {});
  ProgramWorld& answers(std::initializer_list<const char*> texts);

  // Runs the program on the argument words. The files as they are now are
  // what touched() later compares with.
  int run(const std::vector<std::string>& words);

  const std::string& console() const { return mp_.console.bytes; }
  // The console with the source lines of the call trace shown as "(n)".
  std::string console_text() const;
  const std::string& printer() const { return mp_.printer.bytes; }
  std::size_t questions() const { return static_cast<std::size_t>(mp_.input.asked); }
  std::optional<std::string> file(const std::string& path) const {
    return mp_.files.contents(path);
  }
  // The bytes of the temporary file a listing to `path` is being written
  // to (none when there is no such file), as a question stands.
  std::optional<std::string> temporary_beside(const std::string& path) const;

  // Another program changed this file while the run went on: what it made
  // of the file is what the run must leave.
  void changed_by_another_program(const std::string& path);
  // What the run did to the user's files (empty: nothing); only `own`,
  // the list file and its backup, may be created, written, renamed or erased.
  std::string touched(const OwnFiles& own);

 private:
  MemoryPlatform mp_;
  MemorySnapshot before_;
};

// "Called from NAME(123)" becomes "Called from NAME(n)": the trace's lines
// are source lines, which any edit moves.
std::string without_line_numbers(std::string text);

// The failure report as the console shows it, asked `times` times.
std::string asked(const std::string& message, std::optional<int> dos_error,
                  const std::string& choices, int times = 1);
// What a run ended by Quit writes after the question: the message and the
// trace, innermost procedure first, lines shown as "(n)", then the CR LF with
// which the run ends the open line.
std::string quit_trace(const std::string& message, std::optional<int> dos_error,
                       const std::vector<std::string>& procedures);

}  // namespace korvide::testing

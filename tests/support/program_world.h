// One run of the whole program on the in-memory platform as a user at the
// console has it: the answers typed to the failure report (each may first
// change the world, as a user does who frees a file and then retries), the
// console text, the exit code, and what became of the files. Another
// program's doings can be hooked into the run at the moment the list file
// is created, which falls between opening the table and the listing.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/platform.h"
#include "support/memory_platform.h"
#include "support/users_files.h"

namespace korvide::testing {

// Answers the failure report's questions in turn; the end of the script is
// the end of input.
class AnswerSteps : public platform::Input {
 public:
  struct Step {
    std::string answer;
    std::function<void()> before;
  };
  std::optional<std::string> read_answer() override;
  std::vector<Step> steps;
  std::size_t asked = 0;
};

// Forwards to the memory file system, letting a test step in on the way.
class HookedFileSystem : public platform::FileSystem {
 public:
  explicit HookedFileSystem(MemoryFileSystem& files) : files_(files) {}
  // Runs before each create is forwarded.
  std::function<void(const std::string& name)> on_create;
  // May replace a file that open_shared opened.
  std::function<std::unique_ptr<platform::File>(const std::string& name,
                                                std::unique_ptr<platform::File>)>
      on_open;

  platform::OpenResult open_shared(const std::string& name) override;
  platform::OpenResult create(const std::string& name) override;
  platform::OpenResult create_new(const std::string& name) override {
    if (on_create) on_create(name);
    return files_.create_new(name);
  }
  platform::OpenResult open_device(const std::string& path) override {
    return files_.open_device(path);
  }
  int erase(const std::string& name) override { return files_.erase(name); }
  int rename(const std::string& from, const std::string& to) override {
    return files_.rename(from, to);
  }
  std::vector<platform::DirEntry> find(const std::string& spec) override {
    return files_.find(spec);
  }

 private:
  MemoryFileSystem& files_;
};

class ProgramWorld {
 public:
  ProgramWorld();

  MemoryFileSystem& files() { return mp_.files; }
  HookedFileSystem& hooks() { return hooked_; }
  platform::MemoryEnvironment& environment() { return mp_.environment; }
  // What standard output is for the run (a pipe unless set).
  void set_printer_kind(platform::StreamKind kind) { platform_.printer_kind = kind; }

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
  std::size_t questions() const { return input_.asked; }
  std::optional<std::string> file(const std::string& path) const {
    return mp_.files.contents(path);
  }

  // Another program changed this file while the run went on: what it made
  // of the file is what the run must leave.
  void changed_by_another_program(const std::string& path);
  // What the run did to the user's files (empty: nothing); only `own`,
  // the list file and its backup, may be created, written, renamed or erased.
  std::string touched(const OwnFiles& own);

 private:
  MemoryPlatform mp_;
  AnswerSteps input_;
  HookedFileSystem hooked_;
  platform::Platform platform_;
  MemorySnapshot before_;
};

// "Called from NAME(123)" becomes "Called from NAME(n)": the trace's lines
// are source lines, which any edit moves.
std::string without_line_numbers(std::string text);

// The failure report as the console shows it, asked `times` times.
std::string asked(const std::string& message, std::optional<int> dos_error,
                  const std::string& choices, int times = 1);
// What Quit writes after the question: the message and the trace, innermost
// procedure first, lines shown as "(n)".
std::string quit_trace(const std::string& message, std::optional<int> dos_error,
                       const std::vector<std::string>& procedures);

}  // namespace korvide::testing

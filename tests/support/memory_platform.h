// An in-memory platform for tests. It follows the program's own file rules
// rather than the host's (case-insensitive names, upper-case names handed
// out, hidden files invisible, rename never replaces, inputs open for
// reading only, no create empties an open input or one the run expects to
// open). Calls are recorded and failed (a file held by another program, a
// create refused, a disk that fills) by the forwarding file system the
// platform reaches it through.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/platform.h"
#include "support/forwarding_file_system.h"

namespace korvide::testing {

class MemoryFileSystem : public platform::FileSystem {
 public:
  MemoryFileSystem();
  ~MemoryFileSystem() override;
  MemoryFileSystem(const MemoryFileSystem&) = delete;
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  // Puts a file (directories are implied by its path). Names are paths with
  // "/" or "\"; letter case is kept as given and matched without regard to it.
  // Putting an existing file rewrites it in place, as another program would:
  // files open on it see the new bytes. The time shows in directory entries
  // with its seconds rounded down to even.
  void put(const std::string& path, std::string bytes, platform::Date date = {1996, 3, 15},
           std::string time = "14:05:32", bool read_only = false);
  void put_directory(const std::string& path);
  // A second name for an existing file, as a hard or symbolic link gives:
  // both names reach the same bytes, and a create by either name meets the
  // file itself.
  void link(const std::string& existing, const std::string& path);
  // Something that opens but is no regular file (a FIFO, a socket, a
  // device): directory searches leave it out and it reads as empty.
  void put_special(const std::string& path);
  // The last-write stamp that create and write give a file.
  void set_clock(platform::Date date, std::string time);
  std::optional<std::string> contents(const std::string& path) const;
  // True when a file is stored under the path (the test's view, not the
  // program's existence test, which is FileSystem::exists).
  bool holds(const std::string& path) const;
  // The paths of all files in name order, letter case as put or created,
  // components joined by "/".
  std::vector<std::string> paths() const;
  // Changes the length of a file that is open elsewhere (appends or cuts);
  // open files see it at once. Throws std::invalid_argument when there is no
  // such file.
  void resize(const std::string& path, std::size_t size, char fill = ' ');

  platform::OpenResult open_shared(const std::string& name) override;
  platform::OpenResult create(const std::string& name) override;
  platform::OpenResult open_device(const std::string& path) override;
  int erase(const std::string& name) override;
  int rename(const std::string& from, const std::string& to) override;
  // Named ".<name>.korvide-<n>" beside the name, n counting the temporary
  // files made; it meets the faults of the name it is made beside (a create
  // error, a write limit), as the list file it stands in for would.
  platform::OpenResult create_temporary(const std::string& beside, std::string& made) override;
  int replace(const std::string& from, const std::string& to) override;
  // Links here are hard links: a name is never a link of its own.
  platform::NameFacts look_at(const std::string& name) override;
  std::vector<platform::DirEntry> find(const std::string& spec) override;
  bool is_directory(const std::string& name) override;
  // Folder names come in upper case: the folders are kept by their keys.
  platform::FolderRead read_folder(const std::string& name) override;
  bool lies_within(const std::string& name, const std::string& folder) override;

  struct Impl;

 private:
  // Shared with the open files, which may outlive the file system.
  std::shared_ptr<Impl> impl_;
};

class MemoryConsole : public platform::Console {
 public:
  using platform::Console::write;
  platform::WriteResult write(std::span<const std::uint8_t> bytes) override;
  bool is_terminal() override { return terminal; }
  std::string bytes;
  bool terminal = false;
  // Where the bytes also go, when set: a screen the printer may share.
  std::string* screen = nullptr;
};

// The user at the failure report's question: the answers of a script in
// turn, then the end of input. An answer may first change the world, as a
// user does who frees a file or disk space and then answers Retry.
class ScriptedInput : public platform::Input {
 public:
  struct Answer {
    Answer(const char* text) : text(text) {}  // NOLINT: a script reads as a list of texts
    Answer(std::nullptr_t) = delete;
    Answer(std::string text, std::function<void()> before = {})
        : text(std::move(text)), before(std::move(before)) {}
    std::string text;
    std::function<void()> before;  // runs just before the answer is given
  };

  std::optional<std::string> read_answer() override;

  std::deque<Answer> answers;  // still to give; empty = end of input
  int asked = 0;               // questions put, the one that met the end of input included
  int answered = 0;            // answers given
  // Runs at every question, before any `before`: `next` is the answer about
  // to be given, no value at the end of input.
  std::function<void(const std::optional<std::string>& next)> on_question;
};

class MemorySink : public platform::ByteSink {
 public:
  using platform::ByteSink::write;
  platform::WriteResult write(std::span<const std::uint8_t> bytes) override;
  std::string bytes;
  std::string* screen = nullptr;  // as the console's
};

// The whole platform in memory. Its file services are `files` reached
// through `calls`, so that a test can see and fail any call.
class MemoryPlatform {
 public:
  MemoryFileSystem files;
  ForwardingFileSystem calls{files};
  MemoryConsole console;
  ScriptedInput input;
  MemorySink printer;
  platform::MemoryEnvironment environment;
  // platform().printer_kind says what standard output is (a pipe unless set).
  platform::Platform& platform() { return platform_; }

 private:
  platform::Platform platform_{calls, console, input, printer, environment};
};

}  // namespace korvide::testing

// "Nothing of the user's is changed": a run may create, write, rename and
// erase its own list file and that file's backup, and nothing else. These
// take a picture of the files before a run and judge the files and (in
// memory) every request made after it.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/memory_platform.h"

namespace korvide::testing {

// The names a run may touch, matched as the program's file rules match
// them: without regard to letter case, "\" and "/" alike; with each, the
// temporary files its listing is written to first (none may be left).
class OwnFiles {
 public:
  OwnFiles() = default;
  OwnFiles(std::initializer_list<std::string> names);
  OwnFiles& add(const std::string& name);
  bool contains(const std::string& name) const;

 private:
  std::vector<std::string> names_;  // upper case, "/" between components
};

// ---- the in-memory file system ----

struct MemoryFileState {
  std::string bytes;
  platform::Date date;  // as its directory entry shows it
  std::string time;
  std::string attributes;
  friend bool operator==(const MemoryFileState&, const MemoryFileState&) = default;
};

// Every file by its path as put, with bytes and stamp.
using MemorySnapshot = std::map<std::string, MemoryFileState>;

MemorySnapshot snapshot(MemoryFileSystem& files);

// What was done to the user's files, one line each; empty when every file
// not among `own` is still there with the same bytes and stamp, no other
// file has appeared, and of the requests recorded since the events were
// last cleared no Create, Write, Rename or Erase named anything but the
// run's own files.
std::string users_files_touched(MemoryPlatform& memory, const MemorySnapshot& before,
                                const OwnFiles& own);

// ---- the host file system ----

struct HostFileState {
  bool directory = false;
  mode_t mode = 0;
  std::string bytes;  // regular files only
  timespec mtime{};   // regular files only
};

// Everything below `root` (hidden names included) by its path relative to
// root, "/" between components.
using HostSnapshot = std::map<std::string, HostFileState>;

HostSnapshot snapshot_tree(const std::string& root);

// The same judgement on the host: regular files not among `own` keep their
// bytes, mode and modification time to the nanosecond; directories stay
// directories with their mode; nothing new appears but the run's own files.
std::string host_files_touched(const std::string& root, const HostSnapshot& before,
                               const OwnFiles& own);

}  // namespace korvide::testing

// The POSIX file services behind FileSystem, and the pieces of them that
// tests reach directly: how a name of ours becomes a host path, how many
// folders were read, and the rename that never replaces on file systems
// whose rename cannot refuse.
#pragma once

#include <memory>
#include <string>

#include "platform/file_system.h"

namespace korvide::platform {

std::unique_ptr<FileSystem> make_posix_file_system();

}  // namespace korvide::platform

namespace korvide::platform::posix {

struct HostPath {
  std::string path;   // what to hand to the system calls
  int dos_error = 0;  // 3 when a directory on the way is missing
  // The run's copy of the last folder on the way holds no such name (in
  // any case): a file yet to be made, or nothing to open.
  bool absent = false;
};

// Each component is matched without regard to ASCII case against the names
// of its directory, the first in byte order winning where several differ
// only in case; a last component without a match is kept as given (a file
// about to be created). "." and ".." pass as they are; a directory that
// cannot be read is taken at its word. Names starting with "/" or "\" are
// absolute, others relative to the current directory.
HostPath resolve(const std::string& name);

// How many folders a POSIX file system has read so far (0 for any other
// file system): each at most once, however many names are looked up in it.
std::size_t folder_reads(FileSystem& files);

// link(from, to) then unlink(from): refuses an existing target with 80.
int rename_by_link(const std::string& from, const std::string& to);

}  // namespace korvide::platform::posix

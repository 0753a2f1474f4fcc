// The directory and file operations of the table layer: a directory listing
// by wildcard, a test for a file, and an erase and a rename that never
// report a failure.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace korvide::table {

// The normal files matching `spec`, in the order the file system gives them.
std::vector<platform::DirEntry> DIR_LIST(platform::FileSystem& files, const std::string& spec);
// The names (upper case) DIR_LIST would list, for a search that wants
// nothing else of the files.
std::vector<std::string> DIR_NAMES(platform::FileSystem& files, const std::string& spec);
// True when a normal file matches `name` (trailing blanks ignored).
bool FILE_EXISTS(platform::FileSystem& files, const std::string& name);
// 0 when done, -1 when not.
int FILE_ERASE(platform::FileSystem& files, const std::string& name);
// 0 when done, -1 when not; never replaces an existing file.
int FILE_RENAME(platform::FileSystem& files, const std::string& from, const std::string& to);

}  // namespace korvide::table

// The directory and file operations: thin rules over the platform's search,
// erase and rename, none of which ever reports a failure.
#include "table/dir_ops.h"

#include <string>
#include <vector>

#include "table/names.h"

namespace korvide::table {

namespace {

constexpr std::size_t kSpecLimit = 64;

// The length limit is kept for the file-name part only: a POSIX directory
// path is often longer than 64 characters, and cutting it would search
// another directory, or none.
std::string search_spec(const std::string& spec) {
  std::string search(directory_part(spec));
  std::string_view file = file_part(spec).substr(0, kSpecLimit);
  search.append(file.empty() ? std::string_view("*.*") : file);
  return search;
}

}  // namespace

std::vector<platform::DirEntry> DIR_LIST(platform::FileSystem& files, const std::string& spec) {
  return files.find(search_spec(spec));
}

std::vector<std::string> DIR_NAMES(platform::FileSystem& files, const std::string& spec) {
  return files.find_names(search_spec(spec));
}

bool FILE_EXISTS(platform::FileSystem& files, const std::string& name) {
  // Blanks belong to a name here, at its end too: "out.txt " is not the
  // file "out.txt".
  if (name.empty()) return false;
  return files.exists(name);
}

int FILE_ERASE(platform::FileSystem& files, const std::string& name) {
  return files.erase(name) == 0 ? 0 : -1;
}

int FILE_RENAME(platform::FileSystem& files, const std::string& from, const std::string& to) {
  return files.rename(from, to) == 0 ? 0 : -1;
}

}  // namespace korvide::table

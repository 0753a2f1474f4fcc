/*
 * Makes a uniquely named directory for a test and deletes its whole tree when the object goes. The
 * constructor sets path_ once, and the other methods join their relative names to it, so they
 * share no other state. Failures while making the directory or writing a file throw, while
 * clean-up ignores its errors.
 */
#include "support/temp_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/paths.h"

namespace korvide::testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. mkdtemp overwrites the six X's in place, so the pattern must
  // be a writable string, and afterwards it holds the real path.
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/korvide-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("mkdtemp " + pattern + ": " + std::strerror(errno));
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A directory made read-only would keep its files from being removed.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory follows links, so without the second test a link to a directory would have its
    // target's permissions changed, perhaps outside this tree. Owner access is added before the
    // iterator steps on, because that step is what opens the directory.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

void TempDir::write(const std::string& relative, const std::string& bytes) const {
  const fs::path target = fs::path(path_) / relative;
  fs::create_directories(target.parent_path());
  std::ofstream file(target, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + target.string());
}

std::string TempDir::read(const std::string& relative) const {
  return read_host_file(path_ + "/" + relative);
}

bool TempDir::exists(const std::string& relative) const {
  std::error_code ignored;
  return fs::exists(fs::path(path_) / relative, ignored);
}

std::vector<std::string> TempDir::names() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace korvide::testing

// A fresh directory of the host for a test's files: made under $TMPDIR (or
// /tmp) with a name of its own, so that tests running at the same time never
// meet, and removed with everything in it when the object goes.
#pragma once

#include <string>
#include <vector>

namespace korvide::testing {

class TempDir {
 public:
  TempDir();
  // Read-only directories and files made by a test go too.
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() + "/" + relative
  std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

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

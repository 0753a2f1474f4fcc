// A fresh place to keep files in, behind one face, so that the same
// behaviour tests run on the POSIX file system (a new temporary directory)
// and on the in-memory one. Paths given here are relative to that place and
// are stored with their letter case exactly as given.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace korvide::testing {

class FileWorld {
 public:
  virtual ~FileWorld() = default;
  virtual platform::FileSystem& files() = 0;
  // The name by which the program reaches `relative`.
  virtual std::string name(const std::string& relative) const = 0;
  virtual void put(const std::string& relative, const std::string& bytes) = 0;
  virtual void put_directory(const std::string& relative) = 0;
  virtual void make_read_only(const std::string& relative) = 0;
  // A second name for an existing file: a hard link, or a symbolic one.
  virtual void link(const std::string& existing, const std::string& relative, bool symbolic) = 0;
  // Something that opens but is no regular file (a FIFO on POSIX).
  virtual void put_special(const std::string& relative) = 0;
  // The bytes of the file stored under exactly this name.
  virtual std::optional<std::string> contents(const std::string& relative) const = 0;
  // Another program lengthens the file.
  virtual void append(const std::string& relative, std::size_t count, char fill) = 0;
};

std::unique_ptr<FileWorld> make_memory_world();
std::unique_ptr<FileWorld> make_posix_world();

// The worlds a behaviour test runs in, as the values of a parameterised
// test: INSTANTIATE_TEST_SUITE_P(Both, Suite, ValuesIn(world_kinds()),
// world_label<ParamInfo>).
struct WorldKind {
  const char* label;
  std::unique_ptr<FileWorld> (*make)();
};
inline void PrintTo(const WorldKind& kind, std::ostream* out) { *out << kind.label; }
std::vector<WorldKind> world_kinds();
template <class ParamInfo>
std::string world_label(const ParamInfo& info) {
  return info.param.label;
}

}  // namespace korvide::testing

/*
 * Implements FileWorld twice, over a MemoryFileSystem and over a temporary directory reached
 * through the POSIX file system. A test prepares files with the world's own methods, then gives
 * the code under test files() together with paths from name(). Those paths differ: the memory
 * world returns the relative name unchanged, the POSIX one puts its directory in front. Each world
 * owns its storage, so two worlds share no files.
 */
#include "support/file_world.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "platform/posix_file_system.h"
#include "support/memory_platform.h"
#include "support/temp_dir.h"

namespace korvide::testing {

namespace fs = std::filesystem;

namespace {

class MemoryWorld : public FileWorld {
 public:
  platform::FileSystem& files() override { return files_; }
  std::string name(const std::string& relative) const override { return relative; }
  void put(const std::string& relative, const std::string& bytes) override {
    files_.put(relative, bytes);
  }
  void put_directory(const std::string& relative) override { files_.put_directory(relative); }
  void make_read_only(const std::string& relative) override {
    // Storing the file again needs its present bytes, so it must exist already. The fixed date and
    // time go along because they precede the read-only flag in the call.
    std::optional<std::string> bytes = files_.contents(relative);
    if (!bytes) throw std::invalid_argument("no file " + relative);
    files_.put(relative, *bytes, {1996, 3, 15}, "14:05:32", true);
  }
  // The last parameter is unused: hard and symbolic links are made by the same call here.
  void link(const std::string& existing, const std::string& relative, bool) override {
    files_.link(existing, relative);
  }
  void put_special(const std::string& relative) override { files_.put_special(relative); }
  std::optional<std::string> contents(const std::string& relative) const override {
    return files_.contents(relative);
  }
  void append(const std::string& relative, std::size_t count, char fill) override {
    std::optional<std::string> bytes = files_.contents(relative);
    if (!bytes) throw std::invalid_argument("no file " + relative);
    // resize takes the new total, not the growth: 10 bytes and a count of 5 ask for 15.
    files_.resize(relative, bytes->size() + count, fill);
  }

 private:
  MemoryFileSystem files_;
};

class PosixWorld : public FileWorld {
 public:
  PosixWorld() : files_(platform::make_posix_file_system()) {}
  platform::FileSystem& files() override { return *files_; }
  std::string name(const std::string& relative) const override { return dir_ / relative; }
  void put(const std::string& relative, const std::string& bytes) override {
    fs::path path = dir_ / relative;
    // Lets a test put "sub/a.dbf" without calling put_directory first.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
  }
  void put_directory(const std::string& relative) override {
    fs::create_directories(dir_ / relative);
  }
  void make_read_only(const std::string& relative) override {
    // Mode 0444 takes write permission from everyone, but a process running as root can still
    // write to the file.
    if (::chmod((dir_ / relative).c_str(), 0444) != 0) throw std::runtime_error("chmod failed");
  }
  void link(const std::string& existing, const std::string& relative, bool symbolic) override {
    // The symbolic link stores this path as text. A bare relative name would be looked up from the
    // link's own directory.
    const std::string target = dir_ / existing;
    const std::string path = dir_ / relative;
    // Both calls return 0 on success, so any other value leads to the throw.
    if ((symbolic ? ::symlink(target.c_str(), path.c_str())
                  : ::link(target.c_str(), path.c_str()))) {
      throw std::runtime_error("cannot link " + path);
    }
  }
  void put_special(const std::string& relative) override {
    // Opening a FIFO for reading blocks until a writer appears, unless it is opened non-blocking.
    if (::mkfifo((dir_ / relative).c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
  }
  std::optional<std::string> contents(const std::string& relative) const override {
    std::ifstream in(dir_ / relative, std::ios::binary);
    // A file that cannot be opened gives nullopt, an empty one an empty string.
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void append(const std::string& relative, std::size_t count, char fill) override {
    // Append mode creates a file that does not exist yet; the memory world throws for one.
    std::ofstream out(dir_ / relative, std::ios::binary | std::ios::app);
    out << std::string(count, fill);
    if (!out) throw std::runtime_error("cannot append to " + relative);
  }

 private:
  // Declared before files_, so the directory object outlives the file system that works in it.
  TempDir dir_;
  std::unique_ptr<platform::FileSystem> files_;
};

}  // namespace

std::unique_ptr<FileWorld> make_memory_world() { return std::make_unique<MemoryWorld>(); }
std::unique_ptr<FileWorld> make_posix_world() { return std::make_unique<PosixWorld>(); }

// Holds factories, not worlds, so a test can make a fresh one for itself. The labels end up in
// test names, where GoogleTest accepts only letters, digits and underscores.
std::vector<WorldKind> world_kinds() {
  return {{"Memory", make_memory_world}, {"Posix", make_posix_world}};
}

}  // namespace korvide::testing

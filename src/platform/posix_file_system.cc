#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>

#include "platform/dos_error.h"
#include "platform/name_match.h"
#include "platform/posix_platform.h"

namespace korvide::platform {
namespace posix {
namespace {

// Closes a directory stream however the scan ends.
class DirStream {
 public:
  explicit DirStream(const std::string& path) : dir_(::opendir(path.empty() ? "." : path.c_str())) {
    if (!dir_) error_ = errno;
  }
  ~DirStream() {
    if (dir_) ::closedir(dir_);
  }
  DirStream(const DirStream&) = delete;
  DirStream& operator=(const DirStream&) = delete;
  DIR* get() const { return dir_; }
  int error() const { return error_; }

 private:
  DIR* dir_;
  int error_ = 0;
};

std::string join(const std::string& base, const std::string& part) {
  if (base.empty()) return part;
  if (base.back() == '/') return base + part;
  return base + "/" + part;
}

struct Lookup {
  std::optional<std::string> name;  // the real name, when there is one
  int open_errno = 0;               // why the directory could not be read
};

// The first name in byte order that equals `wanted` but for case.
Lookup look_up(const std::string& directory, const std::string& wanted) {
  DirStream dir(directory);
  if (!dir.get()) return {std::nullopt, dir.error()};
  Lookup result;
  while (dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (!equal_ignoring_case(name, wanted)) continue;
    if (!result.name || name < *result.name) result.name = std::string(name);
  }
  return result;
}

HostPath resolve_parts(const std::string& name, bool last_is_file) {
  std::vector<std::string> parts = path_components(name);
  HostPath out;
  out.path = is_absolute(name) ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    bool last = last_is_file && i + 1 == parts.size();
    if (part == "." || part == "..") {
      out.path = join(out.path, part);
      continue;
    }
    Lookup lookup = look_up(out.path, part);
    if (lookup.name) {
      out.path = join(out.path, *lookup.name);
    } else if (lookup.open_errno == ENOENT || lookup.open_errno == ENOTDIR) {
      out.dos_error = dos::kPathNotFound;  // something on the way is not a directory
      return out;
    } else if (lookup.open_errno != 0 || last) {
      out.path = join(out.path, part);  // unreadable directory, or a file yet to be made
    } else {
      out.dos_error = dos::kPathNotFound;
      return out;
    }
  }
  return out;
}

class PosixFile : public File {
 public:
  PosixFile(int fd, bool writable) : fd_(fd), writable_(writable) {}
  ~PosixFile() override { ::close(fd_); }  // also lets go of the shared lock
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  std::uint64_t size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
  }

  std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> out) override {
    std::size_t done = 0;
    while (done < out.size()) {
      ssize_t n =
          ::pread(fd_, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

  using File::write;
  WriteResult write(std::span<const std::uint8_t> bytes) override {
    // Opened for reading only because writing was refused: the refusal
    // stands, whatever errno a write on such a descriptor would give.
    if (!writable_) return {0, dos::kAccessDenied};
    if (bytes.empty()) return {0, 0};
    ssize_t n;
    do {
      n = ::write(fd_, bytes.data(), bytes.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) return {0, dos_error_from_errno(errno)};
    std::size_t taken = static_cast<std::size_t>(n);
    // A write cut short without an error is a disk that has filled up.
    return {taken, taken < bytes.size() ? dos::kDiskFull : 0};
  }

 private:
  int fd_;
  bool writable_;
};

bool writing_refused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

DirEntry entry_of(const std::string& name, const struct stat& st) {
  DirEntry entry;
  entry.name = upper_ascii(name);
  entry.size = static_cast<std::uint32_t>(static_cast<std::uint64_t>(st.st_size));
  std::time_t when = st.st_mtime;
  std::tm local{};
  if (::localtime_r(&when, &local)) {
    entry.date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    entry.time = entry_time(local.tm_hour, local.tm_min, local.tm_sec);
  } else {
    entry.time = "00:00:00";
  }
  entry.attributes = (st.st_mode & S_IWUSR) ? "A" : "RA";
  return entry;
}

class PosixFileSystem : public FileSystem {
 public:
  OpenResult open_shared(const std::string& name) override {
    HostPath host = resolve(name);
    if (host.dos_error) return {nullptr, host.dos_error};
    // O_NONBLOCK keeps a FIFO of a table's name from stalling the open; it
    // changes nothing for regular files.
    int flags = O_CLOEXEC | O_NONBLOCK;
    bool writable = true;
    int fd = ::open(host.path.c_str(), O_RDWR | flags);
    if (fd < 0) {
      int first = errno;
      if (writing_refused(first)) fd = ::open(host.path.c_str(), O_RDONLY | flags);
      if (fd < 0) return {nullptr, dos_error_from_errno(first)};
      writable = false;
    }
    int locked;
    do {
      locked = ::flock(fd, LOCK_SH | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    // Only a lock that another program holds stops us; a file system that
    // keeps no locks cannot tell us of holders, and the file reads anyway.
    if (locked != 0 && errno == EWOULDBLOCK) {
      ::close(fd);
      return {nullptr, dos::kSharingViolation};
    }
    return {std::make_unique<PosixFile>(fd, writable), 0};
  }

  OpenResult create(const std::string& name) override {
    HostPath host = resolve(name);
    if (host.dos_error) return {nullptr, host.dos_error};
    int fd = ::open(host.path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) return {nullptr, dos_error_from_errno(errno)};
    return {std::make_unique<PosixFile>(fd, true), 0};
  }

  int erase(const std::string& name) override {
    HostPath host = resolve(name);
    if (host.dos_error) return host.dos_error;
    return ::unlink(host.path.c_str()) == 0 ? 0 : dos_error_from_errno(errno);
  }

  int rename(const std::string& from, const std::string& to) override {
    HostPath source = resolve(from);
    if (source.dos_error) return source.dos_error;
    HostPath target = resolve(to);
    if (target.dos_error) return target.dos_error;
      // The target was resolved like any name, so one that differs only in
      // case is the existing file and is refused like it.
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.path.c_str(), AT_FDCWD, target.path.c_str(),
                    RENAME_NOREPLACE) == 0) {
      return 0;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return dos_error_from_errno(errno);
#endif
    return rename_by_link(source.path, target.path);
  }

  std::vector<DirEntry> find(const std::string& spec) override {
    SplitName split = split_name(spec);
    std::vector<DirEntry> found;
    HostPath directory = resolve_directory(split.directory);
    if (directory.dos_error) return found;
    DirStream dir(directory.path);
    if (!dir.get()) return found;
    // Of names that differ only in case, the first in byte order is the one
    // that opening the upper-case name reaches; list only that one.
    std::map<std::string, std::string> by_upper;
    while (dirent* entry = ::readdir(dir.get())) {
      std::string name = entry->d_name;
      if (name.empty() || name[0] == '.') continue;  // hidden, and "." and ".."
      std::string upper = upper_ascii(name);
      auto [it, fresh] = by_upper.try_emplace(upper, name);
      if (!fresh && name < it->second) it->second = name;
    }
    for (const auto& [upper, name] : by_upper) {
      if (!wildcard_match(split.file, name)) continue;
      struct stat st {};
      if (::fstatat(::dirfd(dir.get()), name.c_str(), &st, 0) != 0) continue;  // dangling link
      if (!S_ISREG(st.st_mode)) continue;
      found.push_back(entry_of(name, st));
    }
    return found;
  }

  bool is_directory(const std::string& name) override {
    HostPath host = resolve_directory(name);
    if (host.dos_error) return false;
    struct stat st {};
    return ::stat(host.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }
};

}  // namespace

HostPath resolve(const std::string& name) { return resolve_parts(name, true); }

HostPath resolve_directory(const std::string& directory) {
  HostPath out = resolve_parts(directory, false);
  if (out.path.empty()) out.path = ".";
  return out;
}

int rename_by_link(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) {
    if (::unlink(from.c_str()) == 0) return 0;
    int error = errno;
    ::unlink(to.c_str());
    return dos_error_from_errno(error);
  }
  int error = errno;
  if (error != EPERM && error != ENOTSUP && error != EOPNOTSUPP) return dos_error_from_errno(error);
  // No hard links here (a FAT volume, say): look before renaming. Another
  // program could slip a file in between, which is the best such a file
  // system allows.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return dos::kFileExists;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : dos_error_from_errno(errno);
}

}  // namespace posix

std::unique_ptr<FileSystem> make_posix_file_system() {
  return std::make_unique<posix::PosixFileSystem>();
}

}  // namespace korvide::platform

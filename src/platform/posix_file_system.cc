#include "platform/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "base/calendar.h"
#include "base/dos_error.h"
#include "base/name_match.h"
#include "platform/devices.h"
#include "platform/dos_error.h"
#include "platform/folder_copies.h"
#include "platform/terminal_restore.h"

namespace korvide::platform {

namespace dos = base::dos;
namespace posix {
namespace {

// Where the C library offers getdents64, a folder is read with it.
#if defined(__linux__) && defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 30)
#define KORVIDE_FOLDER_BY_GETDENTS 1
#else
#define KORVIDE_FOLDER_BY_GETDENTS 0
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
#endif

std::string join(const std::string& base, const std::string& part) {
  if (base.empty()) return part;
  if (base.back() == '/') return base + part;
  return base + "/" + part;
}

FolderCopies::Identity identity_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

#if KORVIDE_FOLDER_BY_GETDENTS
// The names straight from the system, in reads of the size readdir makes:
// opendir also asks fstat for a buffer size, which this run does not need.
FolderCopies::Listing read_folder(const std::string& folder) {
  FolderCopies::Listing listing;
  const int fd = ::open(folder.empty() ? "." : folder.c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    listing.error = errno;
    return listing;
  }
  alignas(struct dirent64) std::array<char, 32768> buffer;
  for (;;) {
    const ssize_t got = ::getdents64(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;  // the end, or a read that failed, where readdir stops too
    for (ssize_t at = 0; at < got;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer.data() + at);
      const std::string_view name = entry->d_name;
      if (name != "." && name != "..") listing.add(name, entry->d_type);
      at += entry->d_reclen;
    }
  }
  ::close(fd);
  return listing;
}
#else
FolderCopies::Listing read_folder(const std::string& folder) {
  FolderCopies::Listing listing;
  DirStream dir(folder);
  if (!dir.get()) {
    listing.error = dir.error();
    return listing;
  }
  while (dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    listing.add(name, entry->d_type);
  }
  return listing;
}
#endif

std::optional<FolderCopies::Identity> identify_folder(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.empty() ? "." : folder.c_str(), &st) != 0) return std::nullopt;
  return identity_of(st);
}

// Of the names in `folder` that equal `part` but for case, the first in
// byte order. Upper case sorts before lower case, so when the upper-case
// spelling is there it is that name, and one look at it is enough; only a
// name not there in upper case needs the folder's copy.
struct Lookup {
  std::optional<std::string> name;  // the real name, when there is one
  int open_errno = 0;               // why the folder could not be read
};

Lookup look_up(FolderCopies& copies, const std::string& folder, const std::string& part) {
  if (!copies.has(folder)) {
    const std::string upper = base::upper_ascii(part);
    struct stat st {};
    if (::fstatat(AT_FDCWD, join(folder, upper).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      return {upper, 0};
    }
  }
  Lookup result;
  result.name = copies.first_variant(folder, part);
  if (!result.name) result.open_errno = copies.error(folder);
  return result;
}

HostPath resolve_parts(FolderCopies& copies, const std::string& name, bool last_is_file) {
  std::vector<std::string> parts = base::path_components(name);
  HostPath out;
  out.path = base::is_absolute(name) ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    bool last = last_is_file && i + 1 == parts.size();
    if (part == "." || part == "..") {
      out.path = join(out.path, part);
      continue;
    }
    Lookup lookup = look_up(copies, out.path, part);
    if (lookup.name) {
      out.path = join(out.path, *lookup.name);
    } else if (lookup.open_errno == ENOENT || lookup.open_errno == ENOTDIR) {
      out.dos_error = dos::kPathNotFound;  // something on the way is not a directory
      return out;
    } else if (lookup.open_errno != 0 || last) {
      out.path = join(out.path, part);  // unreadable directory, or a file yet to be made
      out.absent = lookup.open_errno == 0;
    } else {
      out.dos_error = dos::kPathNotFound;
      return out;
    }
  }
  return out;
}

HostPath resolve_directory_parts(FolderCopies& copies, const std::string& directory) {
  HostPath out = resolve_parts(copies, directory, false);
  if (out.path.empty()) out.path = ".";
  return out;
}

std::optional<std::string> real_path(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return std::nullopt;
  std::string out(real);
  ::free(real);  // NOLINT(cppcoreguidelines-no-malloc): realpath's own buffer
  return out;
}

// `path` is `root` or lies below it; both are real paths.
bool inside(const std::string& path, const std::string& root) {
  if (path == root || root == "/") return true;
  return path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/';
}

FolderCopies run_copies() { return FolderCopies(read_folder, identify_folder); }

// The files open as inputs, by device and inode, so that a create can tell
// a table, memo or index file under any other name or link.
class OpenInputs {
 public:
  using Id = std::pair<dev_t, ino_t>;
  void add(Id id) { ids_.insert(id); }
  void remove(Id id) {
    auto it = ids_.find(id);
    if (it != ids_.end()) ids_.erase(it);
  }
  bool contains(Id id) const { return ids_.count(id) > 0; }

 private:
  std::multiset<Id> ids_;
};

class PosixFile : public File {
 public:
  // An input (`inputs` set) is never written and counts as open until closed.
  PosixFile(int fd, std::shared_ptr<OpenInputs> inputs) : fd_(fd), inputs_(std::move(inputs)) {
    struct stat st {};
    if (::fstat(fd_, &st) == 0) {
      id_ = {st.st_dev, st.st_ino};
      regular_ = S_ISREG(st.st_mode);
    }
    if (inputs_) inputs_->add(id_);
  }
  // The same, with what the opener has just learnt of the file by fstat;
  // `opened_size`, the length it found, answers the first size().
  PosixFile(int fd, std::shared_ptr<OpenInputs> inputs, const struct stat& st,
            std::optional<std::uint64_t> opened_size = std::nullopt)
      : fd_(fd),
        inputs_(std::move(inputs)),
        id_{st.st_dev, st.st_ino},
        regular_(S_ISREG(st.st_mode)),
        opened_size_(opened_size) {
    if (inputs_) inputs_->add(id_);
  }
  ~PosixFile() override {
    if (inputs_) inputs_->remove(id_);
    ::close(fd_);  // also lets go of the shared lock
  }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  std::uint64_t size() override {
    // The reader's first question, right after the open, is what the
    // open's own fstat has just said.
    if (opened_size_) return *std::exchange(opened_size_, std::nullopt);
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
  }

  bool is_regular() override { return regular_; }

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

  int cut_to(std::uint64_t length) override {
    if (inputs_) return dos::kAccessDenied;
    const auto at = static_cast<off_t>(length);
    if (::ftruncate(fd_, at) != 0 || ::lseek(fd_, at, SEEK_SET) != at) {
      return dos_error_from_errno(errno);
    }
    return 0;
  }

  using File::write;
  WriteResult write(std::span<const std::uint8_t> bytes) override {
    // Inputs are open for reading only; say so whatever errno the system
    // would give for such a descriptor.
    if (inputs_) return {0, dos::kAccessDenied};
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
  std::shared_ptr<OpenInputs> inputs_;
  OpenInputs::Id id_{};
  bool regular_ = false;
  std::optional<std::uint64_t> opened_size_;
};

DirEntry entry_of(const std::string& name, const struct stat& st) {
  DirEntry entry;
  entry.name = base::upper_ascii(name);
  entry.found_as = name;
  entry.size = static_cast<std::uint32_t>(static_cast<std::uint64_t>(st.st_size));
  std::time_t when = st.st_mtime;
  std::tm local{};
  if (::localtime_r(&when, &local)) {
    entry.date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    entry.time = base::entry_time(local.tm_hour, local.tm_min, local.tm_sec);
  } else {
    entry.time = "00:00:00";
  }
  entry.attributes = (st.st_mode & S_IWUSR) ? "A" : "RA";
  return entry;
}

NameFacts::Kind kind_of(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return NameFacts::Kind::Regular;
  if (S_ISDIR(st.st_mode)) return NameFacts::Kind::Directory;
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return NameFacts::Kind::Device;
  if (S_ISFIFO(st.st_mode)) return NameFacts::Kind::Fifo;
  return NameFacts::Kind::Other;
}

FileId file_id(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Six characters no other run is likely to pick: lower case and digits
// only, so that no two names made here differ in letter case alone.
std::string unlikely_suffix() {
  constexpr std::string_view kChars = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::array<unsigned char, 6> random{};
  if (::getrandom(random.data(), random.size(), GRND_NONBLOCK) !=
      static_cast<ssize_t>(random.size())) {
    // No entropy yet (early boot): the clock and the process still differ
    // between runs, and O_EXCL settles any clash.
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t mixed = static_cast<std::uint64_t>(now.tv_nsec) * 0x9E3779B97F4A7C15ULL ^
                          static_cast<std::uint64_t>(::getpid());
    for (unsigned char& c : random) {
      c = static_cast<unsigned char>(mixed);
      mixed = mixed >> 8 | mixed << 56;
    }
  }
  std::string out;
  for (unsigned char c : random) out += kChars[c % kChars.size()];
  return out;
}

class PosixFileSystem : public FileSystem {
 public:
  std::size_t folder_reads() const { return copies_.reads(); }

  OpenResult open_shared(const std::string& name) override {
    HostPath host = resolve(name);
    if (host.dos_error) return {nullptr, host.dos_error};
    // The folder's copy already says there is no such file: an open would
    // only fail.
    if (host.absent) return {nullptr, dos_error_from_errno(ENOENT)};
    // Reading only: the program never writes an input, so asking for more
    // could only put a table at risk. O_NONBLOCK keeps a FIFO of a table's
    // name from stalling the open; it changes nothing for regular files.
    int fd = ::open(host.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return {nullptr, dos_error_from_errno(errno)};
    int locked;
    do {
      locked = ::flock(fd, LOCK_SH | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    const int lock_error = locked != 0 ? errno : 0;
    // Asked once the lock is held, so that the length it tells is the one
    // the first reads see: no program that locks can change it now.
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    if (known && S_ISDIR(st.st_mode)) {
      ::close(fd);
      return {nullptr, dos_error_from_errno(EISDIR)};
    }
    // Only a lock that another program holds stops us; a file system that
    // keeps no locks cannot tell us of holders, and the file reads anyway.
    if (lock_error == EWOULDBLOCK) {
      ::close(fd);
      return {nullptr, dos::kSharingViolation};
    }
    if (!known) return {std::make_unique<PosixFile>(fd, inputs_), 0};
    std::optional<std::uint64_t> length;
    if (S_ISREG(st.st_mode)) length = static_cast<std::uint64_t>(st.st_size);
    return {std::make_unique<PosixFile>(fd, inputs_, st, length), 0};
  }

  OpenResult create(const std::string& name) override {
    HostPath host = resolve(name);
    if (host.dos_error) return {nullptr, host.dos_error};
    // Not emptied on open: the file may turn out to be an input by another
    // name (a link), which must keep every byte.
    int fd = ::open(host.path.c_str(), O_WRONLY | O_CREAT | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return {nullptr, dos_error_from_errno(errno)};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      int error = errno;
      ::close(fd);
      return {nullptr, dos_error_from_errno(error)};
    }
    if (is_input(st)) {
      ::close(fd);
      return {nullptr, dos::kAccessDenied};
    }
    // Only a file that holds something is cut: on some file systems a cut
    // to nothing makes the close start writing the file out at once, and
    // the next run's erase of it wait for the disk.
    if (S_ISREG(st.st_mode) && st.st_size > 0 && ::ftruncate(fd, 0) != 0) {
      int error = errno;
      ::close(fd);
      return {nullptr, dos_error_from_errno(error)};
    }
    copies_.added(host.path, S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN);
    return {std::make_unique<PosixFile>(fd, nullptr, st), 0};
  }

  OpenResult open_device(const std::string& path) override {
    // Writing to a descriptor named as a file means writing to the one the
    // run was given, at its own position, not reopening what it leads to.
    if (std::optional<int> descriptor = descriptor_named(path)) {
      const int fd = ::fcntl(*descriptor, F_DUPFD_CLOEXEC, 3);
      if (fd < 0) return {nullptr, dos_error_from_errno(errno)};
      return {std::make_unique<PosixFile>(fd, nullptr), 0};
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {nullptr, dos_error_from_errno(errno)};
    return {std::make_unique<PosixFile>(fd, nullptr), 0};
  }

  int erase(const std::string& name) override {
    HostPath host = resolve(name);
    if (host.dos_error) return host.dos_error;
    if (::unlink(host.path.c_str()) != 0) return dos_error_from_errno(errno);
    copies_.removed(host.path);
    forget_temporary(name);
    return 0;
  }

  OpenResult create_temporary(const std::string& beside, std::string& made) override {
    HostPath host = resolve(beside);
    if (host.dos_error) return {nullptr, host.dos_error};
    const std::size_t host_slash = host.path.rfind('/');
    const std::string host_folder =
        host_slash == std::string::npos ? std::string() : host.path.substr(0, host_slash + 1);
    // Within the longest name a folder holds, however long the list
    // file's own name is.
    const std::string leaf =
        (host_slash == std::string::npos ? host.path : host.path.substr(host_slash + 1))
            .substr(0, 200);
    const std::size_t slash = beside.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "" : beside.substr(0, slash + 1);
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
      const std::string own = "." + leaf + ".korvide-" + unlikely_suffix();
      const std::string path = host_folder + own;
      // Known to the signal handlers before it exists: a signal between
      // the open and the note would leave it behind.
      remember_temporary_file(path);
      const int fd = ::open(path.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
      if (fd >= 0) {
        copies_.added(path, DT_REG);
        made = folder + own;
        temporaries_[made] = path;
        // Made just now by O_CREAT|O_EXCL: a regular file, and no input,
        // so there is nothing to ask the system about it.
        struct stat made_now {};
        made_now.st_mode = S_IFREG;
        return {std::make_unique<PosixFile>(fd, nullptr, made_now), 0};
      }
      error = errno;
      forget_temporary_file(path);
    }
    return {nullptr, dos_error_from_errno(error)};
  }

  int replace(const std::string& from, const std::string& to) override {
    HostPath source = resolve(from);
    if (source.dos_error) return source.dos_error;
    HostPath target = resolve(to);
    if (target.dos_error) return target.dos_error;
    if (::rename(source.path.c_str(), target.path.c_str()) != 0) return dos_error_from_errno(errno);
    copies_.removed(target.path);
    renamed(source, target);
    forget_temporary(from);
    return 0;
  }

  NameFacts look_at(const std::string& name) override {
    NameFacts facts;
    HostPath host = resolve(name);
    if (host.dos_error) return facts;
    struct stat own {};
    if (::lstat(host.path.c_str(), &own) != 0) return facts;
    facts.present = true;
    facts.link = S_ISLNK(own.st_mode);
    facts.own_id = file_id(own);
    struct stat st {};
    if (!facts.link) {
      st = own;
    } else if (::stat(host.path.c_str(), &st) != 0) {
      return facts;  // a dangling link
    }
    facts.kind = kind_of(st);
    facts.id = file_id(st);
    return facts;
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
      forget_temporary(from);
      return renamed(source, target);
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return dos_error_from_errno(errno);
#endif
    int error = rename_by_link(source.path, target.path);
    if (error != 0) return error;
    forget_temporary(from);
    return renamed(source, target);
  }

  bool exists(const std::string& name) override {
    base::SplitName split = base::split_name(name);
    if (split.file.find_first_of("*?") != std::string::npos) return !find_names(name).empty();
    if (split.file.empty() || split.file[0] == '.') return false;  // hidden
    HostPath directory = resolve_parts(copies_, split.directory, false);
    if (directory.dos_error) return false;
    const std::string& folder = directory.path;
    // One look at the upper-case spelling, as find makes (see look_up);
    // only its answer is wanted, not the file's date and time.
    if (!copies_.has(folder)) {
      struct stat st {};
      if (::fstatat(AT_FDCWD, join(folder, base::upper_ascii(split.file)).c_str(), &st, 0) == 0) {
        return S_ISREG(st.st_mode);
      }
    }
    // The folder's copy knows the name and, mostly, what it is; only a link
    // (or a file system that does not say) needs a look at the file.
    FolderCopies::Kind kind = DT_UNKNOWN;
    std::optional<std::string> real = copies_.first_variant(folder, split.file, &kind);
    if (!real) return false;
    if (kind == DT_REG) return true;
    if (kind != DT_LNK && kind != DT_UNKNOWN) return false;
    struct stat st {};
    return ::fstatat(AT_FDCWD, join(folder, *real).c_str(), &st, 0) == 0 && S_ISREG(st.st_mode);
  }

  bool may_exist(const std::string& name) override {
    if (temporaries_.count(name) > 0) return true;
    base::SplitName split = base::split_name(name);
    if (split.file.empty() || split.file == "." || split.file == "..") return true;
    HostPath directory = resolve_parts(copies_, split.directory, false);
    if (directory.dos_error || !copies_.has(directory.path)) return true;
    return copies_.error(directory.path) != 0 ||
           copies_.first_variant(directory.path, split.file).has_value();
  }

  std::vector<DirEntry> find(const std::string& spec) override {
    std::vector<DirEntry> found;
    search(spec, true, [&](const std::string& name, const struct stat* st) {
      found.push_back(entry_of(name, *st));
    });
    return found;
  }

  std::vector<std::string> find_names(const std::string& spec) override {
    std::vector<std::string> found;
    search(spec, false, [&](const std::string& name, const struct stat* /*st*/) {
      found.push_back(base::upper_ascii(name));
    });
    return found;
  }

  bool is_directory(const std::string& name) override {
    HostPath host = resolve_directory_parts(copies_, name);
    if (host.dos_error) return false;
    struct stat st {};
    return ::stat(host.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  FolderRead read_folder(const std::string& name) override {
    FolderRead read;
    HostPath host = resolve_parts(copies_, name, false);
    if (host.dos_error) return {host.dos_error, {}};
    const std::string& folder = host.path;
    if (int error = copies_.error(folder)) return {dos_error_from_errno(error), {}};
    copies_.each_name(folder, [&](std::string_view leaf, FolderCopies::Kind kind) {
      FolderEntry entry{std::string(leaf), FolderEntry::Kind::Other};
      if (kind == DT_DIR) {
        entry.kind = FolderEntry::Kind::Folder;
      } else if (kind == DT_REG) {
        entry.kind = FolderEntry::Kind::File;
      } else if (kind == DT_LNK || kind == DT_UNKNOWN) {
        // A link is taken for what it leads to when that is a file, and
        // never followed into a folder.
        struct stat st {};
        const std::string path = join(folder, entry.name);
        const int flags = kind == DT_LNK ? 0 : AT_SYMLINK_NOFOLLOW;
        if (::fstatat(AT_FDCWD, path.c_str(), &st, flags) == 0) {
          if (S_ISREG(st.st_mode)) entry.kind = FolderEntry::Kind::File;
          if (S_ISDIR(st.st_mode) && kind == DT_UNKNOWN) entry.kind = FolderEntry::Kind::Folder;
          if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            entry.kind = FolderEntry::Kind::File;
          }
        }
      }
      read.entries.push_back(std::move(entry));
    });
    return read;
  }

  bool lies_within(const std::string& name, const std::string& folder) override {
    HostPath root = resolve_directory_parts(copies_, folder);
    std::optional<std::string> real_root = real_path(root.path);
    if (root.dos_error || !real_root) return false;  // no such folder: nothing lies in it
    HostPath host = resolve(name);
    if (host.dos_error) return false;  // nothing can be made there
    // The folder the file would be made in: the nearest one on the way
    // that is there.
    std::string where = split_host_path(host.path).folder;
    std::optional<std::string> real_where;
    while (!(real_where = real_path(where.empty() ? "." : where))) {
      if (where.empty() || where == "/") return false;
      where = split_host_path(where).folder;
    }
    if (inside(*real_where, *real_root)) return true;
    // A name that is a link writes where the link leads.
    std::optional<std::string> real_file = real_path(host.path);
    return real_file && inside(split_host_path(*real_file).folder, *real_root);
  }

 private:
  using Found = std::function<void(const std::string& name, const struct stat* st)>;

  // The normal files `spec` names, each handed to `take` as the folder
  // holds it. With `facts` each comes with its stat; without, a name the
  // folder read already showed to be a regular file is not asked about.
  void search(const std::string& spec, bool facts, const Found& take) {
    base::SplitName split = base::split_name(spec);
    HostPath directory = resolve_parts(copies_, split.directory, false);
    if (directory.dos_error) return;
    const std::string& folder = directory.path;
    // Of names that differ only in case, the first in byte order is the one
    // that opening the upper-case name reaches; list only that one.
    auto add = [&](const std::string& name, FolderCopies::Kind kind) {
      if (!facts && kind == DT_REG) return take(name, nullptr);
      struct stat st {};
      if (::fstatat(AT_FDCWD, join(folder, name).c_str(), &st, 0) != 0) return;  // dangling link
      if (S_ISREG(st.st_mode)) take(name, &st);
    };
    if (split.file.find_first_of("*?") == std::string::npos) {
      if (split.file.empty() || split.file[0] == '.') return;  // hidden
      // One name: when its upper-case spelling is there, that is the name
      // (see look_up), and the folder need not be read.
      if (!copies_.has(folder)) {
        const std::string upper = base::upper_ascii(split.file);
        struct stat st {};
        if (::fstatat(AT_FDCWD, join(folder, upper).c_str(), &st, 0) == 0) {
          if (S_ISREG(st.st_mode)) take(upper, &st);
          return;
        }
      }
      FolderCopies::Kind kind = DT_UNKNOWN;
      if (std::optional<std::string> name = copies_.first_variant(folder, split.file, &kind)) {
        add(*name, kind);
      }
      return;
    }
    auto wanted = [&](std::string_view name) {
      return name[0] != '.' && base::wildcard_match(split.file, name);  // hidden names never
    };
    // Every name the pattern takes begins with its letters before the first
    // wildcard, a name without a period read as one ending in it ("CUST.*"
    // takes "CUST").
    std::string_view prefix(split.file);
    prefix = prefix.substr(0, prefix.find_first_of("*?"));
    std::vector<FolderCopies::Kind> kinds;
    const std::vector<std::string> names = copies_.first_variants(folder, wanted, prefix, &kinds);
    for (std::size_t i = 0; i < names.size(); ++i) add(names[i], kinds[i]);
  }

  // Names are resolved through the run's copies of the folders on the way.
  HostPath resolve(const std::string& name) {
    if (auto made = temporaries_.find(name); made != temporaries_.end()) return {made->second, 0};
    return resolve_parts(copies_, name, true);
  }

  // A temporary file that has been renamed or erased is the run's concern
  // no longer: a signal must not remove what now carries its name.
  void forget_temporary(const std::string& name) {
    auto made = temporaries_.find(name);
    if (made == temporaries_.end()) return;
    forget_temporary_file(made->second);
    temporaries_.erase(made);
  }

  bool is_input(const struct stat& st) const {
    const OpenInputs::Id id{st.st_dev, st.st_ino};
    return inputs_->contains(id);
  }

  int renamed(const HostPath& source, const HostPath& target) {
    copies_.added(target.path, copies_.removed(source.path));
    return 0;
  }

  FolderCopies copies_ = run_copies();
  std::shared_ptr<OpenInputs> inputs_ = std::make_shared<OpenInputs>();
  // The temporary files made, by the names handed out, with their host paths.
  std::map<std::string, std::string> temporaries_;
};

}  // namespace

HostPath resolve(const std::string& name) {
  FolderCopies copies = run_copies();
  return resolve_parts(copies, name, true);
}

std::size_t folder_reads(FileSystem& files) {
  auto* posix = dynamic_cast<PosixFileSystem*>(&files);
  return posix != nullptr ? posix->folder_reads() : 0;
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

// The file services the program needs, behind one interface: shared open,
// create, a temporary file beside a name, positioned reads, erase, a rename
// that never replaces and one that does, what stands under a name, and the
// search for normal files by wildcard. Names follow DOS rules on every
// implementation: "\" and "/" both separate, letter case does not matter,
// and names handed out are upper case.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/dos_error.h"
#include "platform/byte_sink.h"

namespace korvide::platform {

// A calendar date; all zero is the empty date.
struct Date {
  int year = 0;
  int month = 0;
  int day = 0;
  friend bool operator==(const Date&, const Date&) = default;
};

// One file found by a directory search.
struct DirEntry {
  std::string name;        // upper case, no directory part
  std::uint32_t size = 0;  // length in bytes (cut to 32 bits)
  Date date;               // last write, local time
  std::string time;        // last write "hh:mm:ss", seconds rounded down to even
  std::string attributes;  // letters out of "RHSVDA", in that order
  std::string found_as;    // the name as the folder holds it, letter case kept
};

// An open file. Reads never move a shared position; writes append at the
// file's own position (the list file is written front to back only). A file
// opened as an input refuses every write (access denied).
class File : public ByteSink {
 public:
  // The current length, asked of the system at every call.
  virtual std::uint64_t size() = 0;
  // False for a directory, FIFO, socket or device: something that opened but
  // is no file of bytes to read.
  virtual bool is_regular() { return true; }
  // Reads up to out.size() bytes at offset; returns how many were read
  // (fewer at the end of the file or on a read error).
  virtual std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> out) = 0;
  // A file the run is writing loses what follows its first `length` bytes,
  // and the next write goes on from there; 0 when done, else a DOS error.
  virtual int cut_to(std::uint64_t /*length*/) { return 5; }
  using ByteSink::write;
};

// One name in a folder, as a walk over folders sees it.
struct FolderEntry {
  enum class Kind : std::uint8_t {
    Folder,  // a folder itself, not a link to one
    File,    // a regular file, a link to one included
    Other,   // a link to a folder, a dangling link, a device, a FIFO, ...
  };
  std::string name;  // as the folder holds it, letter case kept
  Kind kind = Kind::Other;
};

struct FolderRead {
  int dos_error = 0;                 // set when the folder could not be read; no entries then
  std::vector<FolderEntry> entries;  // every name but "." and "..", hidden ones too, in no order
};

struct OpenResult {
  std::unique_ptr<File> file;  // null when the open failed
  int dos_error = 0;           // set when file is null; 32 = held by another program
};

// Which file a name reaches: its device and its number there (the inode).
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t number = 0;
  friend auto operator<=>(const FileId&, const FileId&) = default;
};

// What stands under a name. A symbolic link is looked at as the name it is
// (`link`) and as what it leads to (`kind`, `id`); a dangling one leads to
// nothing.
struct NameFacts {
  enum class Kind { Nothing, Regular, Directory, Device, Fifo, Other };
  bool present = false;       // something stands under the name, a dangling link too
  bool link = false;          // it is a symbolic link
  Kind kind = Kind::Nothing;  // what the name leads to, links followed
  FileId id;                  // of what it leads to, when kind is not Nothing
  FileId own_id;              // of the name itself (the link, when it is one)
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing file as an input: for reading only, with sharing
  // allowed. Takes a shared lock that is held until the file is closed; a
  // file another program holds exclusively fails with error 32. A directory
  // fails with error 31.
  virtual OpenResult open_shared(const std::string& name) = 0;
  // Opens or makes a file for writing, then empties it; but when it is the
  // same file (by any name or link) as an input that is open, it is left
  // exactly as it is and the create fails with error 5.
  virtual OpenResult create(const std::string& name) = 0;
  // Opens an existing device (a serial port) for writing; never makes a
  // file. A device that is not there fails with error 2. `path` is the
  // host's own path, used as it is.
  virtual OpenResult open_device(const std::string& path) = 0;
  // 0 when done, else a DOS error code.
  virtual int erase(const std::string& name) = 0;
  // 0 when done, else a DOS error code; never replaces an existing file.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  // Makes a new, empty file for writing in the directory of `beside`, under
  // a name of its own that no file has (a hidden one that shows whose it is,
  // such as ".CUST.STR.korvide-a8zq3k"), handed back in `made`.
  // Nothing existing is opened, and no link is followed. Until the run
  // renames or erases it, a run ended by a signal removes it.
  virtual OpenResult create_temporary(const std::string& beside, std::string& made) = 0;
  // Gives the file `from` the name `to` in one step, in place of whatever
  // stands there (a file, or a link: never what a link leads to); a
  // directory of that name is not replaced. 0 when done, else a DOS error.
  virtual int replace(const std::string& from, const std::string& to) = 0;
  // What stands under the name; links are not followed for `present`,
  // `link` and `own_id`.
  virtual NameFacts look_at(const std::string& name) = 0;
  // The normal files (regular, not hidden) whose names match the wildcard
  // specification; the directory part may not hold wildcards. A missing
  // directory gives an empty list.
  virtual std::vector<DirEntry> find(const std::string& spec) = 0;
  // The names (upper case) find(spec) would list, where their sizes, dates
  // and times are not wanted: a file system may then skip asking for them.
  virtual std::vector<std::string> find_names(const std::string& spec) {
    std::vector<std::string> names;
    for (DirEntry& entry : find(spec)) names.push_back(std::move(entry.name));
    return names;
  }
  // True when find(spec) would list at least one file; it need not build
  // the entries.
  virtual bool exists(const std::string& spec) { return !find(spec).empty(); }
  // False only when the file system knows, without asking the system, that
  // nothing stands under the name (the run's copy of its folder holds no
  // such name in any case); true when something may.
  virtual bool may_exist(const std::string& /*name*/) { return true; }
  // True when the name is an existing directory (symbolic links followed,
  // letter case not regarded). A file system that cannot say has none.
  virtual bool is_directory(const std::string& /*name*/) { return false; }
  // The names in a folder (found as every name is; "" is the current one).
  // Each folder a run reads serves its later lookups too: a walk over a
  // tree reads every folder once. A file system that cannot say reads none.
  virtual FolderRead read_folder(const std::string& /*name*/) {
    return {base::dos::kPathNotFound, {}};
  }
  // True when a file made under `name` would be made in `folder` or in a
  // folder below it (by what they are, links followed), or when `name` is
  // a link to such a file. A file system that cannot say answers true, so
  // that nothing is made where it might lie inside the folder.
  virtual bool lies_within(const std::string& /*name*/, const std::string& /*folder*/) {
    return true;
  }
};

}  // namespace korvide::platform

// A file system that passes every call on to another one (the in-memory one
// or the POSIX one) and lets a test fail any call, chosen by its kind, the
// name it is made on and its count (or, for writes, the bytes written), so
// that every failure the program can meet is reached in a test: the one
// place faults are set, over either file system. A test may also step in
// before a call, as another program would, or change what a call gives back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace korvide::testing {

// Device: the open of a serial port for writing.
enum class Call { Open, Create, Device, Read, Write, Rename, Erase, Find };

// Which calls fail, and how.
struct CallFault {
  Call call;
  // The name the call is made on: the file or device opened or created (reads and
  // writes go by the name their file was opened by), the old name of a
  // rename, the wildcard pattern of a search. Letter case does not matter and
  // "\" and "/" are alike; a name without a directory matches that file in
  // any directory. Empty matches every name.
  std::string name;
  int from = 1;   // the first call that fails, counted from 1 among those matched
  int times = 1;  // how many calls fail from there; 0: every one
  // What a failing open, create, device open, erase, rename or write answers; 0 gives
  // the usual error of the call: 39 (disk full) for a write, else 5
  // (access denied). A failing search finds nothing.
  int dos_error = 0;
  // Read and write: how many bytes the failing call still moves before it
  // stops short (a short read, a short write); a write of no more bytes
  // than that goes through whole.
  std::size_t taken = 0;
  // Write only, in place of `from` and `times`: the writes on the name may
  // take this many bytes in all (those written before the fault was set
  // count too), as on a disk that fills; the write that would pass it takes
  // what still fits and fails, and so does every write after it.
  std::optional<std::size_t> room = std::nullopt;
};

// A request as the record keeps it: opens, creates (device opens among
// them), writes, renames and erases.
struct FileEvent {
  enum class Kind { OpenShared, Create, Write, Rename, Erase };
  Kind kind;
  std::string name;       // the name as the program gave it
  std::string new_name;   // Rename only
  std::size_t bytes = 0;  // Write only: bytes taken
  int dos_error = 0;      // the outcome: 0 when the request was done
};

// Passes every call on; derive from it to change one of them.
class ForwardingFile : public platform::File {
 public:
  explicit ForwardingFile(std::unique_ptr<platform::File> inner) : inner_(std::move(inner)) {}
  std::uint64_t size() override { return inner_->size(); }
  bool is_regular() override { return inner_->is_regular(); }
  int cut_to(std::uint64_t length) override { return inner_->cut_to(length); }
  std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> out) override {
    return inner_->read_at(offset, out);
  }
  using platform::File::write;
  platform::WriteResult write(std::span<const std::uint8_t> bytes) override {
    return inner_->write(bytes);
  }

 protected:
  platform::File& inner() { return *inner_; }

 private:
  std::unique_ptr<platform::File> inner_;
};

// A file whose length is not that of its bytes: one that another program
// cut short while it is read (reads stop at the new end), or one longer
// than a test can hold.
class ClaimedSizeFile : public ForwardingFile {
 public:
  ClaimedSizeFile(std::unique_ptr<platform::File> inner, std::uint64_t claimed)
      : ForwardingFile(std::move(inner)), claimed_(claimed) {}
  std::uint64_t size() override { return claimed_; }

 private:
  std::uint64_t claimed_;
};

class ForwardingFileSystem : public platform::FileSystem {
 public:
  explicit ForwardingFileSystem(platform::FileSystem& inner);
  ~ForwardingFileSystem() override;
  ForwardingFileSystem(const ForwardingFileSystem&) = delete;
  ForwardingFileSystem& operator=(const ForwardingFileSystem&) = delete;

  // Fails the calls the fault names. Where several faults match a call, the
  // one added first decides; each counts every call it matches.
  ForwardingFileSystem& fail(CallFault fault);
  // The lasting faults most tests want, until cleared: every open of the
  // name fails (32: held by another program); every create and
  // device open of it fails; its writes stop after `room` bytes in all
  // (0 as the error: disk full).
  ForwardingFileSystem& refuse_opens(const std::string& name, int dos_error);
  ForwardingFileSystem& refuse_creates(const std::string& name, int dos_error);
  ForwardingFileSystem& limit_writes(const std::string& name, std::size_t room, int dos_error = 0);
  // Lifts every fault, as when the user has freed the file.
  void clear_faults();
  // Lifts the faults whose name matches `name` (as a fault's name matches a
  // call's) and starts its count of bytes written afresh.
  void clear_faults(const std::string& name);
  // Calls of this kind made so far on the name (matched as a fault's name),
  // failed ones included.
  int count(Call call, const std::string& name = {}) const;
  // Every request made so far, failed ones included, in the order made;
  // reads and searches are only counted.
  std::vector<FileEvent> events() const;
  // Forgets the calls made so far, for events() and count() alike.
  void clear_events();

  // Runs before each call is passed on or failed: another program acting
  // at that moment.
  std::function<void(Call call, const std::string& name)> before;
  // May replace the file an open gave (a ForwardingFile that changes one
  // answer, say); faults on reads and writes still apply to what it gives.
  std::function<std::unique_ptr<platform::File>(const std::string& name,
                                                std::unique_ptr<platform::File>)>
      on_open;
  // May change the entries a search found (their order, say).
  std::function<void(std::vector<platform::DirEntry>& found)> on_find;

  platform::OpenResult open_shared(const std::string& name) override;
  platform::OpenResult create(const std::string& name) override;
  platform::OpenResult open_device(const std::string& path) override;
  int erase(const std::string& name) override;
  int rename(const std::string& from, const std::string& to) override;
  // Counted and failed as a create on the name it is made beside; its
  // writes meet the faults of that name, as the list file's would.
  platform::OpenResult create_temporary(const std::string& beside, std::string& made) override;
  // Counted and failed as a rename.
  int replace(const std::string& from, const std::string& to) override;
  platform::NameFacts look_at(const std::string& name) override { return inner_.look_at(name); }
  std::vector<platform::DirEntry> find(const std::string& spec) override;
  // A search for existence: a Find fault makes it find nothing.
  bool exists(const std::string& spec) override;
  bool is_directory(const std::string& name) override { return inner_.is_directory(name); }
  platform::FolderRead read_folder(const std::string& name) override {
    return inner_.read_folder(name);
  }
  bool lies_within(const std::string& name, const std::string& folder) override {
    return inner_.lies_within(name, folder);
  }

  struct Faults;

 private:
  // An open of any kind: the fault, else the inner open, its file wrapped
  // so that its reads and writes meet the faults.
  platform::OpenResult pass_open(Call call, const std::string& name,
                                 const std::function<platform::OpenResult()>& open);

  platform::FileSystem& inner_;
  // Shared with the open files, which may outlive the file system.
  std::shared_ptr<Faults> faults_;
};

}  // namespace korvide::testing

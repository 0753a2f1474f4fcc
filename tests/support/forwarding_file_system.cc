/*
 * Wraps another file system so that tests can make chosen calls fail, hook into them and read back
 * what was called. The file system methods run the before hook, ask Faults::check whether an armed
 * fault applies, and reach the inner file system only if none does. Opened files are wrapped in
 * FaultingFile, which shares the same Faults object, so reads and writes meet the same faults and
 * land in the same log. Call counts and events are both derived from that log.
 */
#include "support/forwarding_file_system.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "base/ascii.h"
#include "base/dos_error.h"

namespace korvide::testing {

namespace {

// Brings names to one spelling, so "out\cust.lst" and "OUT/CUST.LST" compare equal.
std::string comparable(const std::string& name) {
  std::string out = base::upper_ascii(name);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// An empty wanted name matches everything. A bare name also matches the last part of a path, so
// "cust.dbf" finds "/tmp/a/CUST.DBF"; "a/cust.dbf" does not, since a name with a slash must match
// in full.
bool name_matches(const std::string& wanted, const std::string& name) {
  if (wanted.empty()) return true;
  const std::string w = comparable(wanted);
  const std::string n = comparable(name);
  if (w == n) return true;
  if (w.find('/') != std::string::npos) return false;
  const std::size_t slash = n.rfind('/');
  return slash != std::string::npos && n.compare(slash + 1, std::string::npos, w) == 0;
}

// Stands in when a fault is armed with error 0, so a fault still reports a real error code.
int usual_error(Call call) {
  return call == Call::Write ? base::dos::kDiskFull : base::dos::kAccessDenied;
}

}  // namespace

// State shared by the file system and the files it opened. It is held by shared_ptr, so a file can
// outlive the file system object and still use it.
struct ForwardingFileSystem::Faults {
  struct Armed {
    CallFault fault;
    int seen = 0;
  };
  struct Made {
    Call call;
    std::string name;
    std::string new_name;
    std::size_t bytes = 0;
    int dos_error = 0;
  };
  std::vector<Armed> armed;
  std::vector<Made> made;
  // Running totals for the limits on room. They add up over repeated opens of a name, and erasing
  // a file does not lower them.
  std::map<std::string, std::size_t> written;  // bytes written, by comparable name

  // Sums over all matching names, so a limit armed with an empty name is shared by all files, like
  // the space on one disk.
  std::size_t written_on(const std::string& wanted) const {
    std::size_t sum = 0;
    for (const auto& [name, bytes] : written)
      if (name_matches(wanted, name)) sum += bytes;
    return sum;
  }

  // The fault that fails this call, if one does; every fault that matches
  // counts the call. A write of `size` bytes meets the faults that count
  // bytes too: the one that decides says in `taken` how many still fit.
  std::optional<CallFault> check(Call call, const std::string& name, std::size_t size = 0) {
    std::optional<CallFault> decided;
    for (Armed& a : armed) {
      if (a.fault.call != call || !name_matches(a.fault.name, name)) continue;
      ++a.seen;
      // With from 2 and times 1, the second matching call fails and the third goes through. Times
      // 0 means no end.
      bool failing =
          a.seen >= a.fault.from && (a.fault.times == 0 || a.seen < a.fault.from + a.fault.times);
      std::size_t taken = a.fault.taken;
      // A limit on room replaces the counting rule above. With room 100 and 70 bytes used, 30
      // still fit: a write of 30 passes, one of 50 fails with taken 30.
      if (a.fault.room) {
        const std::size_t used = written_on(a.fault.name);
        taken = *a.fault.room > used ? *a.fault.room - used : 0;
        failing = size > taken;
      }
      // The first armed fault that fails the call decides. The loop goes on so that later faults
      // still count this call.
      if (failing && !decided) {
        decided = a.fault;
        // Changes the copy only; the armed fault keeps its own settings for the next call.
        decided->taken = taken;
        if (decided->dos_error == 0) decided->dos_error = usual_error(call);
      }
    }
    return decided;
  }

  void record(Call call, const std::string& name, int dos_error, std::size_t bytes = 0,
              std::string new_name = {}) {
    made.push_back({call, name, std::move(new_name), bytes, dos_error});
  }
};

namespace {

using Faults = ForwardingFileSystem::Faults;

// A file opened through the forwarding file system: its reads and writes
// meet the faults by the name it was opened by.
class FaultingFile : public ForwardingFile {
 public:
  FaultingFile(std::unique_ptr<platform::File> inner, std::shared_ptr<Faults> faults,
               std::string name)
      : ForwardingFile(std::move(inner)), faults_(std::move(faults)), name_(std::move(name)) {}

  std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> out) override {
    // A read fault reports no error; it only lowers the returned count to at most taken. The inner
    // read still runs in full, so the buffer may hold more bytes than the count admits.
    const std::optional<CallFault> fault = faults_->check(Call::Read, name_);
    faults_->record(Call::Read, name_, 0);
    const std::size_t got = inner().read_at(offset, out);
    return fault ? std::min(got, fault->taken) : got;
  }

  using ForwardingFile::write;
  platform::WriteResult write(std::span<const std::uint8_t> bytes) override {
    const std::optional<CallFault> fault = faults_->check(Call::Write, name_, bytes.size());
    platform::WriteResult result{0, 0};
    // A fault whose taken covers the whole write has no effect: taken 10 lets a write of 8 through
    // unchanged.
    if (!fault || fault->taken >= bytes.size()) {
      result = inner().write(bytes);
    } else {
      result.dos_error = fault->dos_error;
      if (fault->taken > 0) {
        // Writes the part that fits, as a filling disk would. An error from the inner file
        // replaces the fault's own, and taken reports what the inner file accepted.
        const platform::WriteResult part = inner().write(bytes.first(fault->taken));
        result.taken = part.taken;
        if (part.dos_error != 0) result.dos_error = part.dos_error;
      }
    }
    // Only accepted bytes use up room, so a refused write can be tried again with a smaller size.
    faults_->written[comparable(name_)] += result.taken;
    faults_->record(Call::Write, name_, result.dos_error, result.taken);
    return result;
  }

 private:
  std::shared_ptr<Faults> faults_;
  std::string name_;
};

}  // namespace

ForwardingFileSystem::ForwardingFileSystem(platform::FileSystem& inner)
    : inner_(inner), faults_(std::make_shared<Faults>()) {}

ForwardingFileSystem::~ForwardingFileSystem() = default;

ForwardingFileSystem& ForwardingFileSystem::fail(CallFault fault) {
  // The count starts at 0 here, so calls made before arming do not count towards from.
  faults_->armed.push_back({std::move(fault), 0});
  return *this;
}

ForwardingFileSystem& ForwardingFileSystem::refuse_opens(const std::string& name, int dos_error) {
  // Fails from the first matching call onwards, until the faults are cleared.
  return fail({Call::Open, name, 1, 0, dos_error});
}

ForwardingFileSystem& ForwardingFileSystem::refuse_creates(const std::string& name, int dos_error) {
  // Creating a file and opening a device are separate calls, so refusing both takes two faults.
  fail({Call::Create, name, 1, 0, dos_error});
  return fail({Call::Device, name, 1, 0, dos_error});
}

ForwardingFileSystem& ForwardingFileSystem::limit_writes(const std::string& name, std::size_t room,
                                                         int dos_error) {
  CallFault fault{Call::Write, name};
  fault.dos_error = dos_error;
  // Bytes already written under a matching name count as used: after 40 bytes, a room of 100
  // leaves 60.
  fault.room = room;
  return fail(fault);
}

// Leaves the written totals and the log alone, so a limit armed afterwards still counts earlier
// bytes.
void ForwardingFileSystem::clear_faults() { faults_->armed.clear(); }

void ForwardingFileSystem::clear_faults(const std::string& name) {
  // A fault armed with an empty name covers all files and stays here, unless the given name is
  // empty too.
  std::erase_if(faults_->armed,
                [&](const Faults::Armed& a) { return name_matches(name, a.fault.name); });
  // Forgetting the totals gives a limit armed later its full room again.
  std::erase_if(faults_->written, [&](const auto& w) { return name_matches(name, w.first); });
}

// Failed calls are counted too, as they are logged like the others.
int ForwardingFileSystem::count(Call call, const std::string& name) const {
  return static_cast<int>(
      std::count_if(faults_->made.begin(), faults_->made.end(), [&](const Faults::Made& made) {
        return made.call == call && name_matches(name, made.name);
      }));
}

std::vector<FileEvent> ForwardingFileSystem::events() const {
  using Kind = FileEvent::Kind;
  std::vector<FileEvent> out;
  for (const Faults::Made& made : faults_->made) {
    std::optional<Kind> kind;
    // Device opens appear as Create, while reads and finds leave kind empty and so produce no
    // event; count() still sees them.
    switch (made.call) {
      case Call::Open: kind = Kind::OpenShared; break;
      case Call::Create:
      case Call::Device: kind = Kind::Create; break;
      case Call::Write: kind = Kind::Write; break;
      case Call::Rename: kind = Kind::Rename; break;
      case Call::Erase: kind = Kind::Erase; break;
      case Call::Read:
      case Call::Find: break;
    }
    if (kind) out.push_back({*kind, made.name, made.new_name, made.bytes, made.dos_error});
  }
  return out;
}

// Also resets what count() returns, but not the progress of armed faults.
void ForwardingFileSystem::clear_events() { faults_->made.clear(); }

platform::OpenResult ForwardingFileSystem::pass_open(
    Call call, const std::string& name, const std::function<platform::OpenResult()>& open) {
  if (before) before(call, name);
  // On a fault the inner call is never made, so a refused create leaves no file behind.
  if (std::optional<CallFault> fault = faults_->check(call, name)) {
    faults_->record(call, name, fault->dos_error);
    return {nullptr, fault->dos_error};
  }
  platform::OpenResult result = open();
  faults_->record(call, name, result.dos_error);
  if (!result.file) return result;
  // The hook may substitute its own file. It runs before the wrapping below, so a substitute meets
  // the faults as well.
  if (call == Call::Open && on_open) result.file = on_open(name, std::move(result.file));
  result.file = std::make_unique<FaultingFile>(std::move(result.file), faults_, name);
  return result;
}

platform::OpenResult ForwardingFileSystem::open_shared(const std::string& name) {
  return pass_open(Call::Open, name, [&] { return inner_.open_shared(name); });
}

platform::OpenResult ForwardingFileSystem::create(const std::string& name) {
  return pass_open(Call::Create, name, [&] { return inner_.create(name); });
}

platform::OpenResult ForwardingFileSystem::open_device(const std::string& path) {
  return pass_open(Call::Device, path, [&] { return inner_.open_device(path); });
}

int ForwardingFileSystem::erase(const std::string& name) {
  if (before) before(Call::Erase, name);
  const std::optional<CallFault> fault = faults_->check(Call::Erase, name);
  const int error = fault ? fault->dos_error : inner_.erase(name);
  faults_->record(Call::Erase, name, error);
  return error;
}

int ForwardingFileSystem::rename(const std::string& from, const std::string& to) {
  if (before) before(Call::Rename, from);
  // Matches the old name only; a fault armed for the new name does not stop the rename.
  const std::optional<CallFault> fault = faults_->check(Call::Rename, from);
  const int error = fault ? fault->dos_error : inner_.rename(from, to);
  faults_->record(Call::Rename, from, error, 0, to);
  return error;
}

platform::OpenResult ForwardingFileSystem::create_temporary(const std::string& beside,
                                                            std::string& made) {
  // Faults, log and written totals go by the name in beside, not by the one returned in made. A
  // limit on "CUST.LST" therefore also holds for a temporary file created beside it. On a fault,
  // made is left unchanged.
  return pass_open(Call::Create, beside, [&] { return inner_.create_temporary(beside, made); });
}

int ForwardingFileSystem::replace(const std::string& from, const std::string& to) {
  if (before) before(Call::Rename, from);
  // Counts as a Rename, so one fault covers both ways of moving a file to a new name.
  const std::optional<CallFault> fault = faults_->check(Call::Rename, from);
  const int error = fault ? fault->dos_error : inner_.replace(from, to);
  faults_->record(Call::Rename, from, error, 0, to);
  return error;
}

std::vector<platform::DirEntry> ForwardingFileSystem::find(const std::string& spec) {
  if (before) before(Call::Find, spec);
  const bool failing = faults_->check(Call::Find, spec).has_value();
  faults_->record(Call::Find, spec, 0);
  // A failing find looks like one with no matches: there is no error to return, and on_find is not
  // run.
  if (failing) return {};
  std::vector<platform::DirEntry> found = inner_.find(spec);
  if (on_find) on_find(found);
  return found;
}

bool ForwardingFileSystem::exists(const std::string& spec) {
  if (before) before(Call::Find, spec);
  // Shares the Find count with find(), so an exists() before a find() moves a fault's count on by
  // one.
  const bool failing = faults_->check(Call::Find, spec).has_value();
  faults_->record(Call::Find, spec, 0);
  return !failing && inner_.exists(spec);
}

}  // namespace korvide::testing

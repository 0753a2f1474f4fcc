#include "support/forwarding_file_system.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "base/ascii.h"
#include "base/dos_error.h"

namespace korvide::testing {

namespace {

std::string comparable(const std::string& name) {
  std::string out = base::upper_ascii(name);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

bool name_matches(const std::string& wanted, const std::string& name) {
  if (wanted.empty()) return true;
  const std::string w = comparable(wanted);
  const std::string n = comparable(name);
  if (w == n) return true;
  if (w.find('/') != std::string::npos) return false;
  const std::size_t slash = n.rfind('/');
  return slash != std::string::npos && n.compare(slash + 1, std::string::npos, w) == 0;
}

int usual_error(Call call) {
  return call == Call::Write ? base::dos::kDiskFull : base::dos::kAccessDenied;
}

}  // namespace

struct ForwardingFileSystem::Faults {
  struct Armed {
    CallFault fault;
    int seen = 0;
  };
  std::vector<Armed> armed;
  std::vector<std::pair<Call, std::string>> made;

  // The fault that fails this call, if one does; every fault that matches
  // counts the call.
  std::optional<CallFault> check(Call call, const std::string& name) {
    made.emplace_back(call, name);
    std::optional<CallFault> decided;
    for (Armed& a : armed) {
      if (a.fault.call != call || !name_matches(a.fault.name, name)) continue;
      ++a.seen;
      const bool failing =
          a.seen >= a.fault.from && (a.fault.times == 0 || a.seen < a.fault.from + a.fault.times);
      if (failing && !decided) {
        decided = a.fault;
        if (decided->dos_error == 0) decided->dos_error = usual_error(call);
      }
    }
    return decided;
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
    const std::optional<CallFault> fault = faults_->check(Call::Read, name_);
    const std::size_t got = inner().read_at(offset, out);
    return fault ? std::min(got, fault->taken) : got;
  }

  using ForwardingFile::write;
  platform::WriteResult write(std::span<const std::uint8_t> bytes) override {
    const std::optional<CallFault> fault = faults_->check(Call::Write, name_);
    if (!fault || fault->taken >= bytes.size()) return inner().write(bytes);
    platform::WriteResult result{0, fault->dos_error};
    if (fault->taken > 0) {
      const platform::WriteResult part = inner().write(bytes.first(fault->taken));
      result.taken = part.taken;
      if (part.dos_error != 0) result.dos_error = part.dos_error;
    }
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
  faults_->armed.push_back({std::move(fault), 0});
  return *this;
}

void ForwardingFileSystem::clear_faults() { faults_->armed.clear(); }

int ForwardingFileSystem::count(Call call, const std::string& name) const {
  return static_cast<int>(std::count_if(
      faults_->made.begin(), faults_->made.end(),
      [&](const auto& made) { return made.first == call && name_matches(name, made.second); }));
}

platform::OpenResult ForwardingFileSystem::pass_open(
    Call call, const std::string& name, const std::function<platform::OpenResult()>& open) {
  if (before) before(call, name);
  if (std::optional<CallFault> fault = faults_->check(call, name)) {
    return {nullptr, fault->dos_error};
  }
  platform::OpenResult result = open();
  if (!result.file) return result;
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

platform::OpenResult ForwardingFileSystem::create_new(const std::string& name) {
  return pass_open(Call::Create, name, [&] { return inner_.create_new(name); });
}

platform::OpenResult ForwardingFileSystem::open_device(const std::string& path) {
  return pass_open(Call::Device, path, [&] { return inner_.open_device(path); });
}

int ForwardingFileSystem::erase(const std::string& name) {
  if (before) before(Call::Erase, name);
  if (std::optional<CallFault> fault = faults_->check(Call::Erase, name)) return fault->dos_error;
  return inner_.erase(name);
}

int ForwardingFileSystem::rename(const std::string& from, const std::string& to) {
  if (before) before(Call::Rename, from);
  if (std::optional<CallFault> fault = faults_->check(Call::Rename, from)) return fault->dos_error;
  return inner_.rename(from, to);
}

std::vector<platform::DirEntry> ForwardingFileSystem::find(const std::string& spec) {
  if (before) before(Call::Find, spec);
  if (faults_->check(Call::Find, spec)) return {};
  std::vector<platform::DirEntry> found = inner_.find(spec);
  if (on_find) on_find(found);
  return found;
}

bool ForwardingFileSystem::exists(const std::string& spec) {
  if (before) before(Call::Find, spec);
  if (faults_->check(Call::Find, spec)) return false;
  return inner_.exists(spec);
}

}  // namespace korvide::testing

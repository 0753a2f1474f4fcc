/*
 * Keeps a whole file system in maps, so code written against the platform interfaces can run
 * without a disk. Path reduces a name to an upper-case key, the key finds an Entry in Impl, and
 * the Entry points to the Node with the bytes and stamp. An opened MemoryFile shares that Node, so
 * links, outside changes and open files see the same bytes. The platform calls report failure as
 * DOS error codes, while put, link and resize throw on a name they can't use. The last classes
 * record output and play back prepared answers.
 */
#include "support/memory_platform.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>

#include "base/calendar.h"
#include "base/dos_error.h"
#include "base/name_match.h"

namespace korvide::testing {

namespace dos = base::dos;
using platform::DirEntry;
using platform::OpenResult;
using platform::WriteResult;

namespace {

// One file's bytes and stamp, shared by its directory entry and the files
// open on it, so that a change by "another program" shows everywhere.
struct Node {
  std::string bytes;
  platform::Date date;
  std::string time;
  bool read_only = false;
  bool special = false;  // opens, but is no regular file
};

// A path reduced to what our rules compare: upper-case components, "." gone
// and ".." taken back, the root kept apart from the current directory.
struct Path {
  bool absolute = false;
  std::vector<std::string> parts;  // letter case as given

  // Works on the text alone: "a/./b/../c" becomes a, c and "/../x" becomes /x. A relative name
  // keeps the ".." it can't take back, so "../x" stays distinct from "x".
  static Path of(const std::string& name) {
    Path path;
    path.absolute = base::is_absolute(name);
    for (std::string& part : base::path_components(name)) {
      if (part == ".") continue;
      if (part == ".." && !path.parts.empty() && path.parts.back() != "..") {
        path.parts.pop_back();
        continue;
      }
      if (part == ".." && path.absolute) continue;  // the root is its own parent
      path.parts.push_back(std::move(part));
    }
    return path;
  }

  // The first `count` components as a path: for "/a/b", joined(1) is "/a" and joined(0) is "/".
  // For a relative path joined(0) is "", the key of the current directory.
  std::string joined(std::size_t count) const {
    std::string out = absolute ? "/" : "";
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) out += '/';
      out += parts[i];
    }
    return out;
  }
  std::string display() const { return joined(parts.size()); }
  std::string key() const { return base::upper_ascii(display()); }
  // The parent of "x.dbf" is "" and that of "/x.dbf" is "/". A path without components is its own
  // parent.
  std::string parent_key() const {
    return base::upper_ascii(joined(parts.empty() ? 0 : parts.size() - 1));
  }
  std::string leaf() const { return parts.empty() ? std::string() : parts.back(); }
};

struct Entry {
  std::string display;     // the path as put or created
  std::string parent_key;  // the directory that lists it
  std::string leaf;        // the name in its directory, case as given
  std::shared_ptr<Node> node;
};

}  // namespace

struct MemoryFileSystem::Impl {
  std::map<std::string, Entry> files;  // by key
  std::set<std::string> directories;   // keys; "" and "/" always exist
  // Holds one element per open input, so a file opened twice stays blocked until both are closed.
  // The Node's address is the key, which makes an input count under its linked names too.
  std::multiset<const Node*> open_inputs;

  bool is_input(const std::shared_ptr<Node>& node) const {
    return open_inputs.count(node.get()) > 0;
  }
  int temporaries_made = 0;
  // A fixed clock, so that stamps come out the same in each run until set_clock() changes it.
  platform::Date clock_date{1996, 3, 15};
  std::string clock_time = "14:05:32";

  bool directory_exists(const std::string& key) const {
    return key.empty() || key == "/" || directories.count(key) > 0;
  }

  // Enters each prefix up to `count` components: "a/b/c.dbf" with count 2 adds A and A/B. Callers
  // pass one less than the number of parts for a file, and the full number for a directory.
  void add_directories(const Path& path, std::size_t count) {
    for (std::size_t i = 1; i <= count; ++i) {
      directories.insert(base::upper_ascii(path.joined(i)));
    }
  }

  // 0 when the file's directory is there, else "path not found".
  int check_directory(const Path& path) const {
    return directory_exists(path.parent_key()) ? 0 : dos::kPathNotFound;
  }

  // Error for a name that is not a file: its directory is missing (3), it
  // names a directory (31, as opening one on POSIX gives) or nothing (2).
  int missing_error(const Path& path) const {
    // The directory check comes first, so a name in a missing folder gives 3 rather than 2.
    if (int error = check_directory(path)) return error;
    if (path.parts.empty() && !path.absolute) return dos::kFileNotFound;  // ""
    if (path.parts.empty() || directories.count(path.key()) > 0) return dos::kGeneralFailure;
    return dos::kFileNotFound;
  }

  const Entry* find_entry(const Path& path) const {
    auto it = files.find(path.key());
    return it == files.end() ? nullptr : &it->second;
  }
};

namespace {

using Impl = MemoryFileSystem::Impl;

class MemoryFile : public platform::File {
 public:
  // An input (not `writable`) counts as open until it is closed.
  MemoryFile(std::shared_ptr<Impl> impl, std::shared_ptr<Node> node, bool writable)
      : impl_(std::move(impl)), node_(std::move(node)), writable_(writable) {
    if (!writable_) impl_->open_inputs.insert(node_.get());
  }
  ~MemoryFile() override {
    // Erases through an iterator to remove a single element; erasing by value would also drop the
    // other inputs open on this Node.
    if (!writable_) impl_->open_inputs.erase(impl_->open_inputs.find(node_.get()));
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  std::uint64_t size() override { return node_->bytes.size(); }
  bool is_regular() override { return !node_->special; }

  std::size_t read_at(std::uint64_t offset, std::span<std::uint8_t> out) override {
    const std::string& bytes = node_->bytes;
    // This test must precede the subtraction, which would wrap for an offset past the end. Reading
    // 4 bytes at offset 8 of a 10-byte file gives 2.
    if (offset >= bytes.size()) return 0;
    std::size_t n = std::min<std::uint64_t>(out.size(), bytes.size() - offset);
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset), n, out.begin());
    return n;
  }

  // Shortens but does not lengthen, and leaves the write position at the new end. On 10 bytes,
  // cut_to(4) leaves both at 4, while cut_to(20) leaves both at 10.
  int cut_to(std::uint64_t length) override {
    if (!writable_) return dos::kAccessDenied;
    if (length < node_->bytes.size()) node_->bytes.resize(length);
    position_ = std::min<std::size_t>(length, node_->bytes.size());
    return 0;
  }

  using platform::File::write;
  WriteResult write(std::span<const std::uint8_t> bytes) override {
    WriteResult result{bytes.size(), 0};
    // A refused write takes 0 bytes, which turns the steps below into no-ops.
    if (!writable_) result = {0, dos::kAccessDenied};
    std::string& data = node_->bytes;
    // Grows the file just as far as this write reaches. If resize() has cut the file to 2 bytes
    // while position_ is 5, a 1-byte write makes it 6 long, with zeros in the gap.
    if (data.size() < position_ + result.taken) data.resize(position_ + result.taken);
    std::copy_n(bytes.begin(), result.taken, data.begin() + static_cast<std::ptrdiff_t>(position_));
    position_ += result.taken;
    // An empty or refused write leaves the stamp alone, as does cut_to().
    if (result.taken > 0) {
      node_->date = impl_->clock_date;
      node_->time = impl_->clock_time;
    }
    return result;
  }

 private:
  std::shared_ptr<Impl> impl_;
  std::shared_ptr<Node> node_;
  bool writable_;
  // Where the next write goes. Each open file has its own, starting at 0, and read_at() neither
  // uses nor moves it.
  std::size_t position_ = 0;
};

// "14:05:33" -> "14:05:32"; a text of another form is handed out as it is.
std::string even_seconds(const std::string& time) {
  // The form is checked in full before any digit is used; the ranges are not, so hours or minutes
  // too large are passed on as numbers.
  if (time.size() != 8 || time[2] != ':' || time[5] != ':') return time;
  for (std::size_t i : {0, 1, 3, 4, 6, 7}) {
    if (time[i] < '0' || time[i] > '9') return time;
  }
  return base::entry_time((time[0] - '0') * 10 + (time[1] - '0'),
                          (time[3] - '0') * 10 + (time[4] - '0'),
                          (time[6] - '0') * 10 + (time[7] - '0'));
}

}  // namespace

// The state is shared with the files opened on it, so a MemoryFile can outlive this object.
MemoryFileSystem::MemoryFileSystem() : impl_(std::make_shared<Impl>()) {}
MemoryFileSystem::~MemoryFileSystem() = default;

void MemoryFileSystem::put(const std::string& path, std::string bytes, platform::Date date,
                           std::string time, bool read_only) {
  Path p = Path::of(path);
  if (p.parts.empty()) throw std::invalid_argument("put: no file name in '" + path + "'");
  impl_->add_directories(p, p.parts.size() - 1);
  // A file already under this key keeps its Entry and its Node, and just the Node's content is
  // replaced. Links and open files therefore see the new bytes, and the first spelling of the name
  // stays.
  auto [it, fresh] = impl_->files.try_emplace(p.key());
  Entry& entry = it->second;
  if (fresh) {
    entry = Entry{p.display(), p.parent_key(), p.leaf(), std::make_shared<Node>()};
  }
  *entry.node = Node{std::move(bytes), date, std::move(time), read_only};
}

void MemoryFileSystem::link(const std::string& existing, const std::string& path) {
  const Entry* entry = impl_->find_entry(Path::of(existing));
  if (!entry) throw std::invalid_argument("link: no file '" + existing + "'");
  // Takes its own reference first, so the Node survives even if the assignment below overwrites
  // the entry it came from. Afterwards both names share one Node; a file that was at `path` before
  // loses that name.
  std::shared_ptr<Node> node = entry->node;
  Path p = Path::of(path);
  if (p.parts.empty()) throw std::invalid_argument("link: no file name in '" + path + "'");
  impl_->add_directories(p, p.parts.size() - 1);
  impl_->files[p.key()] = Entry{p.display(), p.parent_key(), p.leaf(), std::move(node)};
}

void MemoryFileSystem::put_special(const std::string& path) {
  // The flag has to be set after put(), which builds the Node afresh with special false.
  put(path, "");
  impl_->find_entry(Path::of(path))->node->special = true;
}

void MemoryFileSystem::put_directory(const std::string& path) {
  Path p = Path::of(path);
  impl_->add_directories(p, p.parts.size());
}

void MemoryFileSystem::set_clock(platform::Date date, std::string time) {
  impl_->clock_date = date;
  impl_->clock_time = std::move(time);
}

std::optional<std::string> MemoryFileSystem::contents(const std::string& path) const {
  const Entry* entry = impl_->find_entry(Path::of(path));
  if (!entry) return std::nullopt;
  return entry->node->bytes;
}

bool MemoryFileSystem::holds(const std::string& path) const {
  return impl_->find_entry(Path::of(path)) != nullptr;
}

// In key order, so sorted without regard to letter case, but spelled as stored.
std::vector<std::string> MemoryFileSystem::paths() const {
  std::vector<std::string> out;
  for (const auto& [key, entry] : impl_->files) out.push_back(entry.display);
  return out;
}

// Changes the bytes behind the back of any file open on them and leaves the stamp as it was.
void MemoryFileSystem::resize(const std::string& path, std::size_t size, char fill) {
  const Entry* entry = impl_->find_entry(Path::of(path));
  if (!entry) throw std::invalid_argument("resize: no file '" + path + "'");
  entry->node->bytes.resize(size, fill);
}

// Opens as an input: until the returned file is destroyed, create() refuses this Node under each
// of its names.
OpenResult MemoryFileSystem::open_shared(const std::string& name) {
  Path path = Path::of(name);
  const Entry* entry = impl_->find_entry(path);
  if (!entry) return {nullptr, impl_->missing_error(path)};
  return {std::make_unique<MemoryFile>(impl_, entry->node, false), 0};
}

OpenResult MemoryFileSystem::create(const std::string& name) {
  Path path = Path::of(name);
  int error = 0;
  auto it = impl_->files.find(path.key());
  // All checks come before the first change, so a refused create leaves the old content in place.
  // A directory of that name is tested ahead of the missing-folder and access cases.
  if (path.parts.empty() || impl_->directories.count(path.key()) > 0) {
    error = dos::kGeneralFailure;  // a directory of that name
  } else if (int missing = impl_->check_directory(path)) {
    error = missing;
  } else if (it != impl_->files.end() &&
             (it->second.node->read_only || impl_->is_input(it->second.node))) {
    error = dos::kAccessDenied;  // read-only, or an input by this or another name
  }
  if (error) return {nullptr, error};
  if (it == impl_->files.end()) {
    it = impl_->files
             .emplace(path.key(), Entry{path.display(), path.parent_key(), path.leaf(),
                                        std::make_shared<Node>()})
             .first;
  }
  // An existing file is emptied in place and not given a new Node, so its links become empty as
  // well and its entry keeps the old spelling.
  Node& node = *it->second.node;
  node.bytes.clear();
  node.date = impl_->clock_date;
  node.time = impl_->clock_time;
  return {std::make_unique<MemoryFile>(impl_, it->second.node, true), 0};
}

// Opens an existing file for writing without emptying it: writes start at offset 0 and replace the
// bytes there. Unlike create(), it makes no new file.
OpenResult MemoryFileSystem::open_device(const std::string& path) {
  Path p = Path::of(path);
  auto it = impl_->files.find(p.key());
  int error = 0;
  if (it == impl_->files.end()) {
    error = dos::kFileNotFound;
  }
  if (error) return {nullptr, error};
  return {std::make_unique<MemoryFile>(impl_, it->second.node, true), 0};
}

int MemoryFileSystem::erase(const std::string& name) {
  Path path = Path::of(name);
  int error = impl_->find_entry(path) ? 0 : impl_->missing_error(path);
  // Removes the name alone. The Node lives on while another name or an open file refers to it.
  if (!error) impl_->files.erase(path.key());
  return error;
}

namespace {

// Shared by rename() and replace(): `replacing` decides whether a file already at the target is an
// error or gives way. Nothing is changed until the checks have passed.
int move_entry(Impl& impl, const std::string& from, const std::string& to, bool replacing) {
  Path source = Path::of(from);
  Path target = Path::of(to);
  int error = 0;
  if (!impl.find_entry(source)) {
    error = impl.missing_error(source);
  } else if (target.parts.empty()) {
    error = dos::kFileNotFound;
  } else if (int missing = impl.check_directory(target)) {
    error = missing;
  } else if (impl.directories.count(target.key()) > 0) {
    error = replacing ? dos::kAccessDenied : dos::kFileExists;
  } else if (!replacing && impl.files.count(target.key()) > 0) {
    error = dos::kFileExists;
  }
  if (error) return error;
  // Reached with equal keys just when replacing. Without this return, the erase below would delete
  // the source itself.
  if (source.key() == target.key()) return 0;
  // The target must go first, because inserting into a map does not overwrite an existing key.
  impl.files.erase(target.key());
  // Moves the map node under its new key, so the Entry keeps its Node and files open on it stay
  // connected.
  auto node = impl.files.extract(source.key());
  node.key() = target.key();
  node.mapped().display = target.display();
  node.mapped().parent_key = target.parent_key();
  node.mapped().leaf = target.leaf();
  impl.files.insert(std::move(node));
  return 0;
}

}  // namespace

int MemoryFileSystem::rename(const std::string& from, const std::string& to) {
  return move_entry(*impl_, from, to, false);
}

int MemoryFileSystem::replace(const std::string& from, const std::string& to) {
  return move_entry(*impl_, from, to, true);
}

// Makes a new file in the same folder as `beside`: for "data/LIST.NDX" the first is
// "data/.LIST.NDX.korvide-1". The leaf takes the spelling of the existing entry if there is one.
// `made` is set on success alone.
OpenResult MemoryFileSystem::create_temporary(const std::string& beside, std::string& made) {
  Path list_file = Path::of(beside);
  const std::size_t slash = beside.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? "" : beside.substr(0, slash + 1);
  const Entry* existing = impl_->find_entry(list_file);
  const std::string leaf = existing ? existing->leaf : list_file.leaf();
  std::string name;
  // The counter runs on across calls, failed ones included, and names already taken are skipped.
  do {
    name = folder + "." + leaf + ".korvide-" + std::to_string(++impl_->temporaries_made);
  } while (impl_->find_entry(Path::of(name)) != nullptr);
  Path path = Path::of(name);
  const int error = list_file.parts.empty() ? dos::kFileNotFound : impl_->check_directory(path);
  if (error) return {nullptr, error};
  auto node = std::make_shared<Node>();
  node->date = impl_->clock_date;
  node->time = impl_->clock_time;
  impl_->files.emplace(path.key(), Entry{path.display(), path.parent_key(), path.leaf(), node});
  made = name;
  return {std::make_unique<MemoryFile>(impl_, node, true), 0};
}

platform::NameFacts MemoryFileSystem::look_at(const std::string& name) {
  platform::NameFacts facts;
  Path path = Path::of(name);
  if (const Entry* entry = impl_->find_entry(path)) {
    facts.present = true;
    facts.kind =
        entry->node->special ? platform::NameFacts::Kind::Fifo : platform::NameFacts::Kind::Regular;
    // The Node's address serves as identity, so two linked names compare as the same file and a
    // copy does not.
    facts.id = {1, reinterpret_cast<std::uintptr_t>(entry->node.get())};
    // An empty name is not reported as present here, although is_directory() accepts it as the
    // current directory. "." and "/" do count as directories.
    facts.own_id = facts.id;
  } else if ((path.parts.empty() && !name.empty()) || impl_->directories.count(path.key()) > 0) {
    facts.present = true;
    facts.kind = platform::NameFacts::Kind::Directory;
  }
  return facts;
}

bool MemoryFileSystem::is_directory(const std::string& name) {
  return impl_->directory_exists(Path::of(name).key());
}

// Lists direct children, files first and then folders. File names keep their letter case, but
// folder names come out in upper case because the set holds nothing but keys.
platform::FolderRead MemoryFileSystem::read_folder(const std::string& name) {
  const std::string key = Path::of(name).key();
  if (!impl_->directory_exists(key)) return {dos::kPathNotFound, {}};
  platform::FolderRead read;
  for (const auto& [file_key, entry] : impl_->files) {
    if (entry.parent_key != key) continue;
    read.entries.push_back({entry.leaf, entry.node->special ? platform::FolderEntry::Kind::Other
                                                            : platform::FolderEntry::Kind::File});
  }
  for (const std::string& folder : impl_->directories) {
    const Path path = Path::of(folder);
    if (path.parts.empty() || path.parent_key() != key) continue;
    read.entries.push_back({path.leaf(), platform::FolderEntry::Kind::Folder});
  }
  return read;
}

bool MemoryFileSystem::lies_within(const std::string& name, const std::string& folder) {
  const Path path = Path::of(name);
  const std::string root = Path::of(folder).key();
  const std::string parent = path.parent_key();
  if (parent == root) return true;
  // The current folder holds every relative name that does not climb out.
  if (root.empty()) return !path.absolute && (path.parts.empty() || path.parts[0] != "..");
  // The slash stops DATA from matching DATA2: "data/sub/x.dbf" has the parent DATA/SUB, which
  // starts with DATA/, while "data2/sub/x.dbf" does not. A root of "/" already ends in one.
  return parent.starts_with(root + (root.ends_with('/') ? "" : "/"));
}

// A missing directory gives an empty list, not an error. Names starting with a dot are left out,
// which hides the files of create_temporary(); special files are left out too. Results follow key
// order.
std::vector<DirEntry> MemoryFileSystem::find(const std::string& spec) {
  base::SplitName split = base::split_name(spec);
  Path directory = Path::of(split.directory);
  std::string directory_key = directory.key();
  std::vector<DirEntry> found;
  if (!impl_->directory_exists(directory_key)) return found;
  for (const auto& [key, entry] : impl_->files) {
    if (entry.parent_key != directory_key || entry.leaf.empty() || entry.leaf[0] == '.') continue;
    if (!base::wildcard_match(split.file, entry.leaf)) continue;
    const Node& node = *entry.node;
    if (node.special) continue;
    found.push_back(DirEntry{base::upper_ascii(entry.leaf),
                             static_cast<std::uint32_t>(node.bytes.size()), node.date,
                             even_seconds(node.time), node.read_only ? "RA" : "A", entry.leaf});
  }
  return found;
}

WriteResult MemoryConsole::write(std::span<const std::uint8_t> data) {
  bytes.append(data.begin(), data.end());
  // If several writers point `screen` at one string, it collects their output in the order
  // written, while `bytes` keeps this writer's share.
  if (screen != nullptr) screen->append(data.begin(), data.end());
  return {data.size(), 0};
}

// Counts the question even when no answer is left.
std::optional<std::string> ScriptedInput::read_answer() {
  ++asked;
  // Runs while the coming answer is still queued. The queue is tested again afterwards, so the
  // callback may add an answer to an empty one.
  if (on_question) {
    on_question(answers.empty() ? std::nullopt : std::optional<std::string>(answers.front().text));
  }
  if (answers.empty()) return std::nullopt;
  Answer answer = std::move(answers.front());
  answers.pop_front();
  ++answered;
  // Runs after the answer has left the queue, so it can change `answers` without touching the one
  // being returned.
  if (answer.before) answer.before();
  return std::move(answer.text);
}

// Takes all the data and reports error 0, so callers see neither a short write nor a failure.
WriteResult MemorySink::write(std::span<const std::uint8_t> data) {
  bytes.append(data.begin(), data.end());
  if (screen != nullptr) screen->append(data.begin(), data.end());
  return {data.size(), 0};
}

}  // namespace korvide::testing

/*
 * Compares the files before and after a run and returns the differences as text, where an empty
 * string means no fault. The caller takes a snapshot, lets the run happen, then passes that
 * snapshot to the matching judge, which takes the second one itself. Both judges excuse paths
 * through OwnFiles, whose names and queries pass through the same normalisation. The in-memory
 * judge also goes through the recorded requests, so a change that was undone before the end still
 * shows.
 */
#include "support/users_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "base/name_match.h"
#include "support/paths.h"

namespace korvide::testing {
namespace {

// Gives the form in which names are compared: ".\Out\list.txt" becomes "OUT/LIST.TXT". Backslashes
// are turned first, so that a leading ".\" is stripped as "./" is.
std::string normal(const std::string& name) {
  std::string out = base::upper_ascii(name);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  while (out.starts_with("./")) out.erase(0, 2);
  return out;
}

const char* kind_name(FileEvent::Kind kind) {
  switch (kind) {
    case FileEvent::Kind::OpenShared: return "open";
    case FileEvent::Kind::Create: return "create";
    case FileEvent::Kind::Write: return "write";
    case FileEvent::Kind::Rename: return "rename";
    case FileEvent::Kind::Erase: return "erase";
  }
  return "?";
}

// Keeps fault lines short: 40 bytes are still quoted in full, 41 are told as "41 bytes".
std::string shown(const std::string& bytes) {
  if (bytes.size() <= 40) return "\"" + bytes + "\"";
  return std::to_string(bytes.size()) + " bytes";
}

}  // namespace

OwnFiles::OwnFiles(std::initializer_list<std::string> names) {
  for (const std::string& name : names) names_.push_back(normal(name));
}

OwnFiles& OwnFiles::add(const std::string& name) {
  names_.push_back(normal(name));
  return *this;
}

namespace {

// The temporary file a listing is written to before it takes an own name:
// ".NAME.korvide-..." beside it.
bool temporary_of(const std::string& own, const std::string& wanted) {
  // Both arguments must already be normalised, hence the upper-case mark below. For "OUT/LIST.TXT"
  // the folder is "OUT/" and the leaf "LIST.TXT", so names starting with "OUT/.LIST.TXT.KORVIDE-"
  // match. Without a slash the folder is empty and the leaf is the whole name.
  const std::size_t slash = own.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : own.substr(0, slash + 1);
  const std::string leaf = own.substr(folder.size());
  return wanted.starts_with(folder + "." + leaf + ".KORVIDE-");
}

// Unlike temporary_of, this asks for no owner: the mark anywhere in the path is enough.
bool is_temporary(const std::string& path) {
  return normal(path).find(".KORVIDE-") != std::string::npos;
}

}  // namespace

bool OwnFiles::contains(const std::string& name) const {
  const std::string wanted = normal(name);
  for (const std::string& own : names_) {
    if (own == wanted || temporary_of(own, wanted)) return true;
  }
  return false;
}

MemorySnapshot snapshot(MemoryFileSystem& files) {
  MemorySnapshot out;
  for (const std::string& path : files.paths()) {
    MemoryFileState state;
    state.bytes = files.contents(path).value_or("");
    const base::SplitName split = base::split_name(path);
    const std::string leaf = base::upper_ascii(split.file);
    // Hidden names have no directory entry; their bytes are all there is.
    for (const platform::DirEntry& entry : files.find(path)) {
      // The stamp is taken from an entry whose name equals the upper-cased leaf. If none does,
      // date, time and attributes keep their defaults in both snapshots, and the file is judged by
      // its bytes.
      if (entry.name != leaf) continue;
      state.date = entry.date;
      state.time = entry.time;
      state.attributes = entry.attributes;
    }
    out.emplace(path, std::move(state));
  }
  return out;
}

std::string users_files_touched(MemoryPlatform& memory, const MemorySnapshot& before,
                                const OwnFiles& own) {
  std::ostringstream faults;
  const MemorySnapshot after = snapshot(memory.files);
  for (const auto& [path, was] : before) {
    if (own.contains(path)) continue;
    auto it = after.find(path);
    if (it == after.end()) {
      faults << "\n" << path << " is gone";
    } else if (it->second.bytes != was.bytes) {
      // The tests form one chain, so a file gets one line at most: changed bytes are told before a
      // changed stamp, which is looked at when the bytes are equal.
      faults << "\n"
             << path << " changed from " << shown(was.bytes) << " to " << shown(it->second.bytes);
    } else if (!(it->second == was)) {
      faults << "\n"
             << path << " stamp changed from " << was.time << " " << was.attributes << " to "
             << it->second.time << " " << it->second.attributes;
    }
  }
  for (const auto& [path, now] : after) {
    if (!own.contains(path) && before.count(path) == 0) faults << "\n" << path << " appeared";
    // A run leaves no temporary file, whatever way it ended.
    if (is_temporary(path) && before.count(path) == 0) faults << "\n" << path << " left behind";
  }
  std::string last;  // a run of the same request is told once
  for (const FileEvent& e : memory.calls.events()) {
    bool allowed = true;
    switch (e.kind) {
      case FileEvent::Kind::OpenShared: break;
      case FileEvent::Kind::Create:
      case FileEvent::Kind::Write:
      case FileEvent::Kind::Erase: allowed = own.contains(e.name); break;
      // Both ends must be own names. Moving a listing's temporary onto its own name passes, but
      // moving a user's file onto that name does not, as the user's file would be lost.
      case FileEvent::Kind::Rename:
        allowed = own.contains(e.name) && own.contains(e.new_name);
        break;
    }
    if (!allowed) {
      std::string line = std::string("\n") + kind_name(e.kind) + " of " + e.name;
      if (e.kind == FileEvent::Kind::Rename) line += " to " + e.new_name;
      // Compares with the last fault told, not with all earlier ones: faulty writes to A, A, B, A
      // give three lines. Allowed requests in between do not reset it.
      if (line != last) faults << line;
      last = line;
    }
  }
  return faults.str();
}

HostSnapshot snapshot_tree(const std::string& root) {
  HostSnapshot out;
  namespace fs = std::filesystem;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    struct stat st {};
    // lstat describes a link itself instead of its target, so a dangling link is still recorded.
    // An entry that cannot be examined is left out of the snapshot.
    if (::lstat(entry.path().c_str(), &st) != 0) continue;
    HostFileState state;
    state.mode = st.st_mode;
    state.directory = S_ISDIR(st.st_mode);
    // Links and other special files keep empty bytes and a zero time, so they are compared by mode
    // alone.
    if (S_ISREG(st.st_mode)) {
      state.bytes = read_host_file(entry.path().string());
      state.mtime = st.st_mtim;
    }
    // Lexically: fs::relative follows links, so a link would take the name
    // of the file it points to.
    out.emplace(entry.path().lexically_relative(root).generic_string(), std::move(state));
  }
  return out;
}

std::string host_files_touched(const std::string& root, const HostSnapshot& before,
                               const OwnFiles& own) {
  std::ostringstream faults;
  const HostSnapshot after = snapshot_tree(root);
  for (const auto& [path, was] : before) {
    if (own.contains(path)) continue;
    auto it = after.find(path);
    if (it == after.end()) {
      faults << "\n" << path << " is gone";
      continue;
    }
    const HostFileState& now = it->second;
    // The mode holds the file type as well as the permissions, so a directory replaced by a file
    // of the same name shows here, before directories are skipped.
    if (now.mode != was.mode) faults << "\n" << path << " mode changed";
    if (was.directory) continue;  // its own mtime follows what is made inside it
    if (now.bytes != was.bytes) {
      faults << "\n" << path << " changed from " << shown(was.bytes) << " to " << shown(now.bytes);
    }
    // Catches a file rewritten with the same bytes. These tests are independent, so one file may
    // give several lines.
    if (now.mtime.tv_sec != was.mtime.tv_sec || now.mtime.tv_nsec != was.mtime.tv_nsec) {
      faults << "\n" << path << " modification time changed";
    }
  }
  for (const auto& [path, now] : after) {
    if (!own.contains(path) && before.count(path) == 0) faults << "\n" << path << " appeared";
    // A run leaves no temporary file, whatever way it ended.
    if (is_temporary(path) && before.count(path) == 0) faults << "\n" << path << " left behind";
  }
  return faults.str();
}

}  // namespace korvide::testing

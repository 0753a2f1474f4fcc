/*
 * Collects table paths by reading folders from a stack that starts with the root. Subfolders go
 * back on the stack, tables into the result. A folder that fails to read is noted with its error
 * and adds nothing else.
 */
#include "run/tree_walk.h"

#include <algorithm>

#include "base/name_match.h"
#include "table/table_files.h"

namespace korvide::run {
namespace {

std::string join(const std::string& folder, const std::string& name) {
  // The root "/" gives "/X.DBF", not "//X.DBF", and an empty one the bare name.
  if (folder.empty()) return name;
  if (folder.back() == '/' || folder.back() == '\\') return folder + name;
  return folder + "/" + name;
}

}  // namespace

bool is_table_file_name(std::string_view name) {
  const std::string_view extension = table::kTableExtension;
  // The length test comes first, so front() is not asked of an empty name.
  return name.size() > extension.size() && name.front() != '.' &&
         base::equal_ignoring_case(name.substr(name.size() - extension.size()), extension);
}

TreeWalk walk_tree(platform::FileSystem& files, const std::string& root) {
  TreeWalk walk;
  // Depth first with a stack of its own: a deep tree cannot exhaust the
  // program's stack.
  std::vector<std::string> to_read{root};
  while (!to_read.empty()) {
    const std::string folder = std::move(to_read.back());
    to_read.pop_back();
    platform::FolderRead read = files.read_folder(folder);
    if (read.dos_error != 0) {
      walk.unread.push_back({folder, read.dos_error});
      continue;
    }
    for (platform::FolderEntry& entry : read.entries) {
      if (entry.name.empty() || entry.name.front() == '.') continue;
      if (entry.kind == platform::FolderEntry::Kind::Folder) {
        to_read.push_back(join(folder, entry.name));
      } else if (entry.kind == platform::FolderEntry::Kind::File &&
                 is_table_file_name(entry.name)) {
        walk.tables.push_back(join(folder, entry.name));
      }
    }
  }
  // The stack reads the folder pushed last first, so paths arrive out of order.
  std::sort(walk.tables.begin(), walk.tables.end());
  return walk;
}

}  // namespace korvide::run

// The walk over a tree of folders that finds its tables: every regular
// file whose name ends in ".dbf" (any letter case), in the folder and in
// every folder below it. Each folder is read once; names and folders
// beginning with "." are passed over, and links to folders are not
// followed (so a link cannot lead the walk round in a loop, nor out of the
// tree), while a link to a table file is a table.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace korvide::run {

struct TreeWalk {
  // The tables' paths, the root as given joined by "/" to the names as the
  // folders hold them, in byte order.
  std::vector<std::string> tables;
  struct Unread {
    std::string folder;  // as the walk reached it
    int dos_error = 0;
  };
  // Folders that could not be read, in the order met; the walk went on.
  std::vector<Unread> unread;
};

TreeWalk walk_tree(platform::FileSystem& files, const std::string& root);

// True when the name ends in ".dbf", in any letter case, and is not hidden.
bool is_table_file_name(std::string_view name);

}  // namespace korvide::run

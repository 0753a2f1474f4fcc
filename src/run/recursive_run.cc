/*
 * Replaces each folder word by the tables found beneath it, keeping the order of the words, so
 * that MAIN can loop over plain table names. A list file inside one of the trees ends the run
 * before any tree is walked, while an unreadable folder costs only a note.
 */
#include "run/recursive_run.h"

#include "output/list_file_name.h"
#include "run/console_line.h"
#include "run/exit_code.h"
#include "run/tree_walk.h"

namespace korvide::run {

std::vector<std::string> walk_table_words(platform::Console& console, platform::FileSystem& files,
                                          const table::RunState& options,
                                          const std::vector<std::string>& words) {
  std::vector<std::string> roots;
  for (const std::string& word : words) {
    if (files.is_directory(word)) roots.push_back(word);
  }
  // The list file must lie outside every tree, its backup and anything
  // made beside it with it: they are made in the list file's folder.
  const std::string list_file = output::resolve_list_file_name(options.CLISTFILE.value_or(""));
  // An empty name or a destination that is not a file is not compared with the trees.
  if (!list_file.empty() && output::destination_of(list_file) == output::ListDestination::File) {
    for (const std::string& root : roots) {
      if (!files.lies_within(list_file, root)) continue;
      SAY_LINE(console);
      std::string message = "ERROR: The list file " + list_file;
      message.append(" lies inside ").append(root).append(", which -r only reads");
      SAY_LINE(console, message);
      SAY_LINE(console);
      END_RUN(exit_code::kArguments);
    }
  }

  std::vector<std::string> tables;
  for (const std::string& word : words) {
    // A word that is no folder passes through unchecked; MAIN reports it later if the table is
    // missing.
    if (!files.is_directory(word)) {
      tables.push_back(word);
      continue;
    }
    TreeWalk walk = walk_tree(files, word);
    for (const TreeWalk::Unread& unread : walk.unread) {
      SAY_LINE(console, "NOTE: the folder " + unread.folder + " cannot be read (DOS Error " +
                            std::to_string(unread.dos_error) + "); its tables are not listed");
    }
    // Tables reached twice through overlapping folders stay in the list here; MAIN lists them
    // once.
    for (std::string& table : walk.tables) tables.push_back(std::move(table));
  }
  return tables;
}

// The text starts with a space because table_error appends it directly to the file name.
std::string folder_hint(const std::string& word) {
  return " (" + word + " is a folder: -r walks it)";
}

}  // namespace korvide::run

// What -r makes of the command's table words: each word naming a folder
// stands for the tables of the tree below it, and the run must make,
// rename or erase nothing inside those trees.
#pragma once

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"
#include "table/run_state.h"

namespace korvide::run {

// The tables of the run, in the order the words gave them: a word naming a
// folder becomes the tables the walk finds in it, a NOTE naming each folder
// below that could not be read; any other word stays. A list file named
// with /o that would lie inside a walked folder is a command-line error:
// its message, and the run ends with exit code 2 before anything is made.
std::vector<std::string> walk_table_words(platform::Console& console, platform::FileSystem& files,
                                          const table::RunState& options,
                                          const std::vector<std::string>& words);

// What the "Unable to locate file" message adds for a word that names a
// folder, in a run without -r.
std::string folder_hint(const std::string& word);

}  // namespace korvide::run

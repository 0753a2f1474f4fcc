// Keeps an earlier listing when a new one takes its name: the list file is
// renamed to its ".Bak" name beside it, after an older backup of that name
// is erased. Nothing is erased that is not an earlier output of this
// program (or a mere link), and the new listing never takes the place of a
// file that could not be kept and is no earlier output.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "platform/file_system.h"

namespace korvide::run {

// What the backup left the replacement to do.
struct ListFileBackup {
  // The list file is there, is no earlier output and could not be backed
  // up: it must stay exactly as it is, so the new listing cannot take its
  // name (a DOS error, 80).
  int kept_error = 0;
  // The list file is an earlier output that could not be backed up: it is
  // replaced, and once it is, the user is told so with this console line.
  std::optional<std::string> notice;
};

// For the resolved name of a list file that is a file (or no file yet).
// `act` false only looks at what the backup would meet and changes nothing;
// true erases and renames. Never reports a failure and never ends the run.
// `known`: what the caller has just found under the list file's name.
// `judged`: the files (by identity) already read and found to be earlier
// outputs in this run, which need not be read again; those found here are
// added.
ListFileBackup CHECK_LIST(platform::FileSystem& files, const std::string& list_file, bool act,
                          const platform::NameFacts* known = nullptr,
                          std::set<platform::FileId>* judged = nullptr);

// The backup name for a resolved list-file name: its directory and its file
// name up to the last period of the file-name part, followed by ".Bak"
// ("..\CUST.STR" gives "..\CUST.Bak", "sales.2024.STR" "sales.2024.Bak"),
// so that tables whose names differ after a period keep apart backups.
std::string backup_name(const std::string& resolved);

// True when the bytes are the start of an earlier output of this program:
// none at all, or a first line that is the listing's top border (in code
// page 437 with CR LF, or in UTF-8 with LF), the start of a structure
// document, or the first line of the program's other outputs.
bool begins_as_output(std::string_view head);

// The same for a file; a file that cannot be read is none.
bool is_earlier_output(platform::FileSystem& files, const std::string& name);

}  // namespace korvide::run

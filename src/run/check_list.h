// Keeps an earlier listing before a new one overwrites it: the file the print
// device is about to create is renamed to its ".Bak" name beside it, after
// an older backup of that name is erased. Devices are never backed up, and
// nothing is erased or emptied that is not an earlier listing.
#pragma once

#include <optional>
#include <string>

#include "platform/file_system.h"
#include "table/run_state.h"

namespace korvide::run {

// What the backup leaves the create of the list file to do.
struct ListFileBackup {
  // The list file is there, is no earlier listing and could not be backed
  // up: it must be left exactly as it is, so the create may only make a new
  // file.
  bool keep_existing = false;
  // The list file is an earlier listing that could not be backed up: it is
  // replaced, and once it is, the user is told so with this console line.
  std::optional<std::string> notice;
};

// Never reports a failure and never ends the run.
ListFileBackup CHECK_LIST(const table::RunState& state, platform::FileSystem& files);

// The backup name for a resolved list-file name: its directory and its file
// name up to the last period of the file-name part, followed by ".Bak"
// ("..\CUST.STR" gives "..\CUST.Bak", "sales.2024.STR" "sales.2024.Bak"),
// so that tables whose names differ after a period keep apart backups.
std::string backup_name(const std::string& resolved);

// True when the file is an earlier output of this program, which alone may
// be erased or emptied: an empty file, or one that begins with the
// listing's first character (in code page 437 or in UTF-8) or with a
// structure document. A file that cannot be read is not.
bool is_earlier_output(platform::FileSystem& files, const std::string& name);

}  // namespace korvide::run

// Keeps an earlier listing before a new one overwrites it: the file the print
// device is about to create is renamed to its ".Bak" name beside it, after
// an older backup of that name is erased. Devices are never backed up.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "table/run_state.h"

namespace korvide::run {

// Never reports a failure and never ends the run: a backup that cannot be
// made leaves the old file to be overwritten.
void CHECK_LIST(const table::RunState& state, platform::FileSystem& files);

// The backup name for a resolved list-file name: its directory and its file
// name up to the last period of the file-name part, followed by ".Bak"
// ("..\CUST.STR" gives "..\CUST.Bak", "sales.2024.STR" "sales.2024.Bak"),
// so that tables whose names differ after a period keep apart backups.
std::string backup_name(const std::string& resolved);

}  // namespace korvide::run

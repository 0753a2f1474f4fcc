#include "run/check_list.h"

#include <algorithm>

#include "output/list_file_name.h"
#include "platform/name_match.h"
#include "table/dir_ops.h"

namespace korvide::run {
namespace {

bool same_name(const std::string& a, const std::string& b) {
  return platform::equal_ignoring_case(a, b);
}

}  // namespace

std::string backup_name(const std::string& resolved) {
  const std::string extension = output::last_extension(resolved);
  return resolved.substr(0, resolved.size() - extension.size()) + ".Bak";
}

void CHECK_LIST(const table::RunState& state, platform::FileSystem& files) {
  if (!state.CLISTFILE) return;
  // The name the print device will really create, so that the file backed up
  // is the one about to be overwritten.
  const std::string list_file = output::resolve_list_file_name(*state.CLISTFILE);
  if (list_file.empty() || output::is_device_name(list_file)) return;
  // Such a name is refused by the print device; renaming the file away
  // would take a table, memo or index from under the run.
  if (output::names_table_file(list_file)) return;
  if (!table::FILE_EXISTS(files, list_file)) return;

  const std::string CBACKUP = backup_name(list_file);
  // A list file that already carries the backup name cannot be kept under
  // it; erasing the "older backup" would erase the list file itself.
  if (same_name(CBACKUP, list_file)) return;
  if (table::FILE_EXISTS(files, CBACKUP)) table::FILE_ERASE(files, CBACKUP);
  table::FILE_RENAME(files, list_file, CBACKUP);
}

}  // namespace korvide::run

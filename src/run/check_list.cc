#include "run/check_list.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/name_match.h"
#include "output/list_file_name.h"
#include "table/dir_ops.h"
#include "table/table_files.h"

namespace korvide::run {
namespace {

bool same_name(const std::string& a, const std::string& b) {
  return base::equal_ignoring_case(a, b);
}

// The first bytes an earlier output can begin with: the top-left corner of
// the frame in code page 437 and in UTF-8, and the structure document.
bool begins_as_output(std::string_view head) {
  if (head.starts_with("\xC9") || head.starts_with("\xE2\x95\x94")) return true;
  if (!head.starts_with('{')) return false;
  head.remove_prefix(1);
  head.remove_prefix(std::min(head.find_first_not_of(" \t\r\n"), head.size()));
  return head.starts_with("\"korvide\"");
}

}  // namespace

std::string backup_name(const std::string& resolved) {
  const std::string extension = output::last_extension(resolved);
  return resolved.substr(0, resolved.size() - extension.size()) + ".Bak";
}

bool is_earlier_output(platform::FileSystem& files, const std::string& name) {
  platform::OpenResult opened = files.open_shared(name);
  if (!opened.file || !opened.file->is_regular()) return false;
  std::array<std::uint8_t, 64> head{};
  const std::size_t got = opened.file->read_at(0, head);
  if (got == 0) return opened.file->size() == 0;
  return begins_as_output(std::string_view(reinterpret_cast<const char*>(head.data()), got));
}

ListFileBackup CHECK_LIST(const table::RunState& state, platform::FileSystem& files) {
  if (!state.CLISTFILE) return {};
  // The name the print device will really create, so that the file backed up
  // is the one about to be overwritten.
  const std::string list_file = output::resolve_list_file_name(*state.CLISTFILE);
  if (list_file.empty() || output::is_device_name(list_file)) return {};
  // Such a name is refused by the print device; renaming the file away
  // would take a table, memo or index from under the run.
  if (output::names_table_file(list_file, table::table_family_extensions())) return {};
  if (!table::FILE_EXISTS(files, list_file)) return {};

  const std::string CBACKUP = backup_name(list_file);
  std::string why;  // why the backup cannot be made
  // A list file that already carries the backup name cannot be kept under
  // it; erasing the "older backup" would erase the list file itself.
  if (same_name(CBACKUP, list_file)) {
    why = "it carries the backup name itself";
  } else {
    // The erase and the rename name the same file, resolved as every name
    // is; names that differ only in case are met one after another, and each
    // is erased only when it is an earlier listing.
    while (why.empty() && table::FILE_EXISTS(files, CBACKUP)) {
      if (!is_earlier_output(files, CBACKUP)) {
        why = CBACKUP + " is not an earlier listing and is kept";
      } else if (table::FILE_ERASE(files, CBACKUP) != 0) {
        why = "the older backup " + CBACKUP + " cannot be erased";
      }
    }
    if (why.empty()) {
      if (table::FILE_RENAME(files, list_file, CBACKUP) == 0) return {};
      why = "it cannot be renamed to " + CBACKUP;
    }
  }
  if (!is_earlier_output(files, list_file)) return {true, std::nullopt};
  return {false, "NOTE: " + list_file + " is replaced without a backup: " + why};
}

}  // namespace korvide::run

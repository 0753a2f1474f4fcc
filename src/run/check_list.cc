#include "run/check_list.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/dos_error.h"
#include "base/name_match.h"
#include "output/list_file_name.h"

namespace korvide::run {
namespace {

// The longest first line looked at: a top border holds the table's name,
// which is not cut.
constexpr std::size_t kLongestFirstLine = 4096;

bool skip(std::string_view& text, std::string_view part) {
  if (!text.starts_with(part)) return false;
  text.remove_prefix(part.size());
  return true;
}

// One or more of `part` in a row.
bool skip_run(std::string_view& text, std::string_view part) {
  if (!skip(text, part)) return false;
  while (skip(text, part)) {
  }
  return true;
}

// "╔═══ NAME ═══╗" and its line end, in the bytes of one form: a corner, a
// run of double lines, a blank, the name, a blank, a run, the other corner.
bool is_top_border(std::string_view line, std::string_view corner, std::string_view across,
                   std::string_view other_corner, std::string_view line_end) {
  if (!skip(line, corner) || !skip_run(line, across) || !skip(line, " ")) return false;
  if (!line.ends_with(line_end)) return false;
  line.remove_suffix(line_end.size());
  if (!line.ends_with(other_corner)) return false;
  line.remove_suffix(other_corner.size());
  std::size_t end = line.size();
  while (end >= across.size() && line.substr(0, end).ends_with(across)) end -= across.size();
  if (end == line.size() || end < 2 || line[end - 1] != ' ') return false;
  return line.find_first_of("\r\n") == std::string_view::npos;  // a name of one line
}

}  // namespace

bool begins_as_output(std::string_view head) {
  if (head.empty()) return true;
  if (head.starts_with("-- korvide") || head.starts_with("# korvide diff")) return true;
  if (skip(head, "{")) {
    // A document written by this program is compact; one a tool has
    // re-indented is still the same document.
    head.remove_prefix(std::min(head.find_first_not_of(" \t\r\n"), head.size()));
    return head.starts_with("\"korvide\"");
  }
  const std::size_t line_feed = head.find('\n');
  if (line_feed == std::string_view::npos) return false;
  const std::string_view line = head.substr(0, line_feed + 1);
  return is_top_border(line, "\xC9", "\xCD", "\xBB", "\r\n") ||
         is_top_border(line, "\xE2\x95\x94", "\xE2\x95\x90", "\xE2\x95\x97", "\n");
}

std::string backup_name(const std::string& resolved) {
  const std::string extension = output::last_extension(resolved);
  return resolved.substr(0, resolved.size() - extension.size()) + ".Bak";
}

bool is_earlier_output(platform::FileSystem& files, const std::string& name) {
  platform::OpenResult opened = files.open_shared(name);
  if (!opened.file || !opened.file->is_regular()) return false;
  std::array<std::uint8_t, kLongestFirstLine> head{};
  const std::size_t got = opened.file->read_at(0, head);
  if (got == 0 && opened.file->size() != 0) return false;  // there, but unreadable
  return begins_as_output(std::string_view(reinterpret_cast<const char*>(head.data()), got));
}

ListFileBackup CHECK_LIST(platform::FileSystem& files, const std::string& list_file, bool act,
                          const platform::NameFacts* known, std::set<platform::FileId>* judged) {
  const auto earlier = [&](const platform::NameFacts& facts, const std::string& name) {
    if (judged && judged->count(facts.id) > 0) return true;
    const bool is = is_earlier_output(files, name);
    if (is && judged) judged->insert(facts.id);
    return is;
  };
  if (!(known ? known->present : files.look_at(list_file).present)) return {};
  const std::string CBACKUP = backup_name(list_file);
  std::string why;  // why the backup cannot be made
  // A list file that already carries the backup name cannot be kept under
  // it; erasing the "older backup" would erase the list file itself.
  if (base::equal_ignoring_case(CBACKUP, list_file)) {
    why = "it carries the backup name itself";
  } else {
    // The erase and the rename name the same file, resolved as every name
    // is; names that differ only in case are met one after another, and each
    // is erased only when it may go.
    for (platform::NameFacts older = files.look_at(CBACKUP); why.empty() && older.present;
         older = files.look_at(CBACKUP)) {
      // A link is a name only: removing it leaves what it leads to as it is.
      if (older.kind == platform::NameFacts::Kind::Directory) {
        why = CBACKUP + " is a directory";
      } else if (!older.link && !earlier(older, CBACKUP)) {
        why = CBACKUP + " is not an earlier listing and is kept";
      } else if (!act) {
        break;
      } else if (files.erase(CBACKUP) != 0) {
        why = "the older backup " + CBACKUP + " cannot be erased";
      } else if (!files.may_exist(CBACKUP)) {
        // No other spelling of it is left; a file another program puts
        // there now is not replaced by the rename, which never replaces.
        break;
      }
    }
    if (why.empty()) {
      if (!act || files.rename(list_file, CBACKUP) == 0) return {};
      why = "it cannot be renamed to " + CBACKUP;
    }
  }
  if (!is_earlier_output(files, list_file)) return {base::dos::kFileExists, std::nullopt};
  return {0, "NOTE: " + list_file + " is replaced without a backup: " + why};
}

}  // namespace korvide::run

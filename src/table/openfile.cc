// Opening the table named on the command line: the index search picks the
// driver (CDX files first, then IDX, then NTX) and every index file of the
// kind found is attached, in name order, from the search directory.
#include "table/openfile.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "table/dir_ops.h"
#include "table/names.h"

namespace korvide::table {
namespace {

// The last three characters of the name, compared exactly: a file named
// ABCDX without extension counts as a CDX file.
bool of_kind(const platform::DirEntry& entry, std::string_view kind) {
  return entry.name.size() >= kind.size() &&
         std::string_view(entry.name).substr(entry.name.size() - kind.size()) == kind;
}

// The search specification used for the index search. A file-name part without a
// period gets ".*", so that a directory with a period in its name does not
// turn the search into one for a file without extension.
std::string complete_spec(const RunState& state) {
  if (!state.CINDXSPEC) return state.CDBFFILE.value_or("") + ".*";
  std::string spec = *state.CINDXSPEC;
  if (file_part(spec).find('.') == std::string_view::npos) spec += ".*";
  return spec;
}

}  // namespace

bool OPENFILE(RunState& state, WorkArea& table, platform::FileSystem& files,
              base::FailureReport& report, base::SourceLine called_from) {
  base::TraceFrame frame(report, "OPENFILE", called_from);
  const std::string dbf = state.CDBFFILE.value_or("");
  // The file the existence test found: a period in the table name belongs
  // to the name, so ".DBF" is added whatever the name holds.
  const std::string table_file = dbf + ".DBF";
  state.CINDXSPEC = complete_spec(state);

  std::vector<platform::DirEntry> found = DIR_LIST(files, *state.CINDXSPEC);
  std::sort(
      found.begin(), found.end(),
      [](const platform::DirEntry& a, const platform::DirEntry& b) { return a.name < b.name; });
  const std::string directory(directory_part(*state.CINDXSPEC));

  auto any_of_kind = [&](std::string_view kind) {
    return std::any_of(found.begin(), found.end(),
                       [&](const platform::DirEntry& e) { return of_kind(e, kind); });
  };
  auto attach_all = [&](std::string_view kind, std::string_view except) {
    for (const platform::DirEntry& e : found)
      if (of_kind(e, kind) && e.name != except) table.ORDER_ADD(directory + e.name);
  };

  if (any_of_kind("CDX")) {
    table.TABLE_OPEN("DBFCDX", table_file);
    if (table.OPEN_FAILED()) return false;
    // The structural index is normally attached by the open already; this
    // catches the case where it was not.
    if (FILE_EXISTS(files, dbf + ".CDX")) table.ORDER_ADD(dbf + ".CDX");
    attach_all("CDX", upper_ascii(file_part(dbf)) + ".CDX");
    return true;
  }
  if (any_of_kind("IDX")) {
    table.TABLE_OPEN("DBFCDX", table_file);
    if (table.OPEN_FAILED()) return false;
    attach_all("IDX", {});
    return true;
  }
  if (any_of_kind("NTX")) {
    table.TABLE_OPEN("DBFNTX", table_file);
    if (table.OPEN_FAILED()) return false;
    attach_all("NTX", {});
    return true;
  }
  table.TABLE_OPEN("DBFCDX", table_file);
  return !table.OPEN_FAILED();
}

}  // namespace korvide::table

// Opening the table named on the command line: the index search picks the
// driver (CDX files first, then IDX, then NTX) and every index file of the
// kind found is attached, in name order, from the search directory.
#include "table/openfile.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/dbf_reader.h"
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

// What the index search finds: the driver the index files call for and
// the files to attach, in the order they are attached.
struct IndexPlan {
  std::string driver = "DBFCDX";
  bool structural_by_name = false;  // the structural index, if there, is attached first
  std::vector<std::string> attach;
};

IndexPlan plan_indexes(const RunState& state, platform::FileSystem& files) {
  const std::string dbf = state.CDBFFILE.value_or("");
  std::vector<platform::DirEntry> found = DIR_LIST(files, *state.CINDXSPEC);
  std::sort(
      found.begin(), found.end(),
      [](const platform::DirEntry& a, const platform::DirEntry& b) { return a.name < b.name; });
  const std::string directory(directory_part(*state.CINDXSPEC));

  auto any_of_kind = [&](std::string_view kind) {
    return std::any_of(found.begin(), found.end(),
                       [&](const platform::DirEntry& e) { return of_kind(e, kind); });
  };
  IndexPlan plan;
  auto attach_all = [&](std::string_view kind, std::string_view except) {
    for (const platform::DirEntry& e : found)
      if (of_kind(e, kind) && e.name != except) plan.attach.push_back(directory + e.name);
  };

  if (any_of_kind("CDX")) {
    plan.structural_by_name = true;
    attach_all("CDX", upper_ascii(file_part(dbf)) + ".CDX");
  } else if (any_of_kind("IDX")) {
    attach_all("IDX", {});
  } else if (any_of_kind("NTX")) {
    plan.driver = "DBFNTX";
    attach_all("NTX", {});
  }
  return plan;
}

}  // namespace

bool OPENFILE(RunState& state, WorkArea& table, platform::FileSystem& files,
              failure::FailureReport& report, base::SourceLine called_from) {
  failure::TraceFrame frame(report, "OPENFILE", called_from);
  // The file the existence test found: a period in the table name belongs
  // to the name, so ".DBF" is added whatever the name holds.
  const std::string table_file = state.CDBFFILE.value_or("") + ".DBF";
  state.CINDXSPEC = complete_spec(state);
  const IndexPlan plan = plan_indexes(state, files);
  table.TABLE_OPEN(plan.driver, table_file);
  if (table.OPEN_FAILED()) return false;
  // The structural index is normally attached by the open already; this
  // catches the case where it was not.
  const std::string dbf = state.CDBFFILE.value_or("");
  if (plan.structural_by_name && FILE_EXISTS(files, dbf + ".CDX")) table.ORDER_ADD(dbf + ".CDX");
  for (const std::string& name : plan.attach) table.ORDER_ADD(name);
  return true;
}

std::vector<std::string> table_inputs(RunState state, platform::FileSystem& files) {
  const std::string table_file = state.CDBFFILE.value_or("") + ".DBF";
  state.CINDXSPEC = complete_spec(state);
  IndexPlan plan = plan_indexes(state, files);
  std::vector<std::string> names{table_file};
  // The memo file is the one the table's header calls for, as the open
  // finds it.
  if (platform::OpenResult opened = files.open_shared(table_file); opened.file) {
    if (std::optional<TableHead> head = read_table_head(*opened.file);
        head && !head->memo_extension.empty()) {
      names.push_back(with_extension(table_file, head->memo_extension));
    }
  }
  // The structural index, which the open attaches under the compact driver
  // (and OPENFILE by name when the search finds CDX files).
  if (plan.driver == "DBFCDX") names.push_back(with_extension(table_file, ".CDX"));
  names.insert(names.end(), std::make_move_iterator(plan.attach.begin()),
               std::make_move_iterator(plan.attach.end()));
  return names;
}

}  // namespace korvide::table

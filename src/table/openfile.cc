// Opening the table named on the command line: the index search picks the
// driver (the kinds of the format table in its order: CDX files first, then
// IDX, then NTX) and every index file of the kind found is attached, in name
// order, from the search directory.
#include "table/openfile.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "table/dir_ops.h"
#include "table/index_format.h"
#include "table/names.h"

namespace korvide::table {
namespace {

// The last characters of the name, compared exactly with the kind: a file
// named ABCDX without extension counts as a CDX file.
bool of_kind(std::string_view name, std::string_view kind) {
  return name.size() >= kind.size() && name.substr(name.size() - kind.size()) == kind;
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

// The search lists the directory once and takes the kinds in the format
// table's order; the first kind of which any file is found decides the
// driver, and only files of that kind are attached. A kind whose table file
// is attached by name (the structural CDX) keeps that file out of the list,
// since OPENFILE attaches it first. Every format of the chosen driver that
// is attached by name is a structural file, found or not: the open looks for
// them whatever the search found.
TableFiles plan_table_files(RunState& state, platform::FileSystem& files) {
  TableFiles plan;
  plan.table = table_file_name(state.CDBFFILE.value_or(""), state.CDBFEXT);
  state.CINDXSPEC = complete_spec(state);
  std::vector<std::string> found = DIR_NAMES(files, *state.CINDXSPEC);
  std::sort(found.begin(), found.end());
  const std::string directory(directory_part(*state.CINDXSPEC));

  // Without index files the table is opened with the first kind's driver.
  const std::span<const IndexFormat> formats = index_formats();
  const IndexFormat* chosen = &formats.front();
  for (const IndexFormat& format : formats) {
    const std::string_view kind = format.extension.substr(1);
    const auto of_this_kind = [&](const std::string& name) { return of_kind(name, kind); };
    if (std::none_of(found.begin(), found.end(), of_this_kind)) continue;
    chosen = &format;
    // The table's own file of a kind attached by name is attached first.
    if (format.attached_by_name) plan.by_name = companion_file(plan.table, format.extension);
    const std::string own = upper_ascii(file_part(plan.by_name));
    for (const std::string& name : found)
      if (of_this_kind(name) && name != own) plan.attach.push_back(directory + name);
    break;
  }
  plan.driver = chosen->driver;
  for (const IndexFormat& format : formats)
    if (format.attached_by_name && format.driver == plan.driver)
      plan.structural.push_back(companion_file(plan.table, format.extension));
  return plan;
}

bool OPENFILE(RunState& state, WorkArea& table, platform::FileSystem& files,
              failure::FailureReport& report, base::SourceLine called_from) {
  failure::TraceFrame frame(report, "OPENFILE", called_from);
  // The table file the existence test found, its driver and the index
  // files of the search. The plan is made here, at the open, and not when
  // the run starts: the index files are those in the directory now, which
  // a table listed before this one may have had beside it for a while.
  const TableFiles plan = plan_table_files(state, files);
  table.TABLE_OPEN(plan.driver, plan.table);
  if (table.OPEN_FAILED()) return false;
  // The structural index is normally attached by the open already; this
  // catches the case where it was not.
  if (!plan.by_name.empty() && FILE_EXISTS(files, plan.by_name)) table.ORDER_ADD(plan.by_name);
  for (const std::string& name : plan.attach) table.ORDER_ADD(name);
  return true;
}

}  // namespace korvide::table

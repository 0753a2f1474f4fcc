/*
 * Builds the file names belonging to one table. A plan starts with the table's own name,
 * read_header_files adds the memo once the header is read, and names() flattens the result into
 * one list. The extension list is independent of any plan.
 */
#include "table/table_files.h"

#include <optional>

#include "table/dbf_reader.h"
#include "table/index_format.h"
#include "table/names.h"
#include "table/table_kind.h"

namespace korvide::table {

namespace {
// A database container's own files: the container, its memo, its index.
constexpr std::string_view kContainerFiles[] = {kContainerExtension, ".DCT", ".DCX"};
}  // namespace

std::string table_file_name(std::string_view table_name, std::string_view extension) {
  return std::string(table_name).append(extension);
}

// `by_name` is left out because plan_table_files puts the same companion file in `structural`.
std::vector<std::string> TableFiles::names() const {
  std::vector<std::string> all{table};
  if (!memo.empty()) all.push_back(memo);
  all.insert(all.end(), structural.begin(), structural.end());
  all.insert(all.end(), attach.begin(), attach.end());
  return all;
}

// `plan.table` must be set beforehand; on any failure `plan.memo` keeps its earlier value.
void read_header_files(TableFiles& plan, platform::FileSystem& files) {
  platform::OpenResult opened = files.open_shared(plan.table);
  if (!opened.file) return;
  if (std::optional<TableHead> head = read_table_head(*opened.file);
      head && !head->memo_extension.empty()) {
    plan.memo = companion_file(plan.table, head->memo_extension);
  }
}

std::vector<std::string> table_family_extensions() {
  std::vector<std::string> all{std::string(kTableExtension)};
  for (std::string_view memo : kMemoExtensions) all.emplace_back(memo);
  for (const IndexFormat& format : index_formats()) all.emplace_back(format.extension);
  // Added separately because companion_file gives a container's memo and index these extensions;
  // duplicates are not filtered.
  for (std::string_view container : kContainerFiles) all.emplace_back(container);
  return all;
}

}  // namespace korvide::table

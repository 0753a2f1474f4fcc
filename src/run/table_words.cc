#include "run/table_words.h"

#include "base/name_match.h"
#include "table/dir_ops.h"
#include "table/table_files.h"

namespace korvide::run {
namespace {

using table::kTableExtension;

// An existence test for the name itself, for telling tables from options
// and names from extensions: a word with wildcard characters would
// otherwise be answered by whatever files the pattern matches.
bool file_named(platform::FileSystem& files, const std::string& name) {
  if (name.find_first_of("*?") != std::string::npos) return false;
  return table::FILE_EXISTS(files, name);
}

}  // namespace

bool table_file_exists(platform::FileSystem& files, const std::string& name) {
  if (name.find_first_of("*?") == std::string::npos) return table::FILE_EXISTS(files, name);
  // The existence test would answer for whatever files the pattern
  // matches; here the name is looked for as it is, as a normal file.
  const std::string leaf = name.substr(name.find_last_of("\\/") + 1);
  return !leaf.starts_with('.') && files.look_at(name).kind == platform::NameFacts::Kind::Regular;
}

bool names_table_path(const std::string& word, platform::FileSystem& files) {
  if (!word.starts_with("/")) return false;
  const std::size_t next = word.find('/', 1);
  if (next != std::string::npos && next > 1 && files.is_directory(word.substr(0, next))) {
    return true;
  }
  return file_named(files, word) || file_named(files, table::table_file_name(word));
}

std::string table_extension(const std::string& word) {
  const bool container = word.size() >= table::kContainerExtension.size() &&
                         base::equal_ignoring_case(std::string_view(word).substr(word.size() - 4),
                                                   table::kContainerExtension);
  return std::string(container ? table::kContainerExtension : kTableExtension);
}

std::string table_name(const std::string& word, platform::FileSystem& files, bool* found) {
  if (word.size() >= kTableExtension.size() &&
      base::equal_ignoring_case(std::string_view(word).substr(word.size() - 4), kTableExtension)) {
    return word.substr(0, word.size() - kTableExtension.size());
  }
  if (table_extension(word) == table::kContainerExtension)
    return word.substr(0, word.size() - table::kContainerExtension.size());
  if (file_named(files, table::table_file_name(word))) {
    if (found) *found = true;
    return word;
  }
  return cut_table_name(word);
}

std::string cut_table_name(const std::string& name) {
  const std::size_t slash = name.find_last_of("\\/");
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t period = name.rfind('.');
  if (period == std::string::npos || period < start) return name;
  return name.substr(0, period);
}

}  // namespace korvide::run

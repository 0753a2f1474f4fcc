// The tables of two compared trees paired by their paths below the trees'
// roots, so that OLD/SUB/X.DBF meets NEW/SUB/X.DBF.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvide::run {

struct TablePair {
  std::string relative;  // below the root, as the old tree spells it when it has the table
  std::optional<std::string> old_table;  // the path as found; none: only in the new tree
  std::optional<std::string> new_table;  // none: only in the old tree
};

// `old_tables` and `new_tables` are paths that begin with their root. Paths
// are matched without regard to ASCII letter case, as every name of the
// program is; the pairs come in byte order of their relative paths.
std::vector<TablePair> pair_tables(const std::string& old_root,
                                   const std::vector<std::string>& old_tables,
                                   const std::string& new_root,
                                   const std::vector<std::string>& new_tables);

}  // namespace korvide::run

/*
 * Matches two lists of table paths by a key made from each path's part below its root. The old
 * tables enter a multimap first; then each new table fills a free pair under its key or starts its
 * own. A final sort sets the order.
 */
#include "run/tree_pairs.h"

#include <algorithm>
#include <map>

#include "base/ascii.h"
#include "base/name_match.h"

namespace korvide::run {
namespace {

std::string below(const std::string& root, const std::string& path) {
  std::string relative = path.starts_with(root) ? path.substr(root.size()) : path;
  // The roots "OLD" and "OLD/" both turn "OLD/SUB/X.DBF" into "SUB/X.DBF".
  const std::size_t start = relative.find_first_not_of("/\\");
  return start == std::string::npos ? std::string() : relative.substr(start);
}

std::string key_of(const std::string& relative) {
  std::string key = base::upper_ascii(relative);
  std::replace(key.begin(), key.end(), '\\', '/');
  return key;
}

}  // namespace

std::vector<TablePair> pair_tables(const std::string& old_root,
                                   const std::vector<std::string>& old_tables,
                                   const std::string& new_root,
                                   const std::vector<std::string>& new_tables) {
  // A path met twice on one side (two spellings of one name on a file
  // system that tells case) is paired in the order met.
  std::multimap<std::string, TablePair> pairs;
  for (const std::string& path : old_tables) {
    const std::string relative = below(old_root, path);
    pairs.emplace(key_of(relative), TablePair{relative, path, std::nullopt});
  }
  for (const std::string& path : new_tables) {
    const std::string relative = below(new_root, path);
    // With one old and two new tables under a key, the first new one completes the pair and the
    // second gets its own.
    auto [first, last] = pairs.equal_range(key_of(relative));
    while (first != last && first->second.new_table) ++first;
    if (first != last) {
      first->second.new_table = path;
    } else {
      pairs.emplace(key_of(relative), TablePair{relative, std::nullopt, path});
    }
  }
  std::vector<TablePair> out;
  out.reserve(pairs.size());
  for (auto& [key, pair] : pairs) out.push_back(std::move(pair));
  // The map is in order of the raised keys, where "a.DBF" precedes "B.DBF"; by bytes it follows.
  std::stable_sort(out.begin(), out.end(),
                   [](const TablePair& a, const TablePair& b) { return a.relative < b.relative; });
  return out;
}

}  // namespace korvide::run

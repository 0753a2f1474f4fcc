#include "run/tree_pairs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvide::run {
namespace {

// "SUB/X.DBF=o/SUB/X.DBF,n/sub/x.dbf": each pair, its sides "-" when none.
std::string shown(const std::vector<TablePair>& pairs) {
  std::string out;
  for (const TablePair& pair : pairs) {
    if (!out.empty()) out += ' ';
    out += pair.relative + "=" + pair.old_table.value_or("-") + "," + pair.new_table.value_or("-");
  }
  return out;
}

TEST(TreePairs, TablesMeetByTheirPathBelowTheRootInAnyCase) {
  EXPECT_EQ(shown(pair_tables("old", {"old/A.DBF", "old/SUB/X.DBF", "old/gone.dbf"}, "new/",
                              {"new/a.dbf", "new/NEW.DBF", "new/sub/x.dbf"})),
            "A.DBF=old/A.DBF,new/a.dbf NEW.DBF=-,new/NEW.DBF "
            "SUB/X.DBF=old/SUB/X.DBF,new/sub/x.dbf gone.dbf=old/gone.dbf,-");
  // The same folder named twice, and a name that only one folder level
  // tells apart: X.DBF at the top is not SUB/X.DBF.
  EXPECT_EQ(shown(pair_tables("d", {"d/X.DBF"}, "d", {"d/SUB/X.DBF"})),
            "SUB/X.DBF=-,d/SUB/X.DBF X.DBF=d/X.DBF,-");
  // Two spellings on one side meet two on the other in the order met.
  EXPECT_EQ(shown(pair_tables("o", {"o/T.DBF", "o/t.dbf"}, "n", {"n/T.dbf"})),
            "T.DBF=o/T.DBF,n/T.dbf t.dbf=o/t.dbf,-");
}

}  // namespace
}  // namespace korvide::run

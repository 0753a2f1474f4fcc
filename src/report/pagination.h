// How the fields still to list are laid out on a page: more than 30 take two
// columns of 30 to 49 rows each; where the names are too long for two
// columns, one column of at most 49 rows.
#pragma once

namespace korvide::report {

struct Layout {
  bool two_cols = false;
  long rows = 0;  // rows per column
};

// An odd count of 61 to 97 is rounded up, so the left column holds one field
// more and the page still lists them all.
constexpr Layout layout_for(long still_to_list, bool one_column = false) {
  if (one_column) return {false, still_to_list < 49 ? still_to_list : 49};
  if (still_to_list <= 30) return {false, still_to_list};
  long rows = (still_to_list + 1) / 2;
  if (rows < 30) rows = 30;
  if (rows > 49) rows = 49;
  return {true, rows};
}

// How many fields a page of that layout lists.
constexpr long fields_on_page(const Layout& layout) {
  return layout.two_cols ? 2 * layout.rows : layout.rows;
}

}  // namespace korvide::report

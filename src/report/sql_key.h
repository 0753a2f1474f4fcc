// An order's key expression and FOR condition said in SQL: the parts of an
// index (columns, or upper/lower/substr of a column) and the predicate of a
// partial index, where SQL means the same as the stored expression; else a
// note saying what stands in the way. Only the forms below are translated:
//   key   a field; a "+" chain of character fields, STR(numeric field[,w[,d]])
//         and DTOS(date field) terms; UPPER(f), LOWER(f), LEFT(f,n) and
//         SUBSTR(f,s[,n]) of a character field f, alone or in a chain
//   FOR   comparisons of a field with a constant, .AND., .OR., .NOT. (or !)
//         and logical fields; a .NOT. DELETED() conjunct is dropped
// A field may carry the table's own alias (ALIAS->FIELD).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/sql_names.h"

namespace korvide::report::sql {

struct KeyColumn {
  std::string field;    // the field's name as stored, upper case
  std::string name;     // its column's name in the script
  char type = 0;        // the field's type letter
  bool visual = false;  // of a Visual FoxPro table (its "B" holds a double)
  bool binary = false;  // its column holds bytes, not text
};

struct KeyTable {
  std::string alias;  // the table's alias, upper case
  std::vector<KeyColumn> columns;
};

struct KeyTranslation {
  // The index's parts as they stand between its parentheses, DESC included;
  // empty when the key is not translated.
  std::vector<std::string> parts;
  // The columns, when every part is a column of its own (no expression).
  std::vector<std::string> columns;
  // The partial index's predicate; none for an index over every row.
  std::optional<std::string> where;
  // Why the key or the FOR condition is not translated; empty when it is.
  std::string problem;
  bool translated() const { return problem.empty(); }
};

KeyTranslation translate_key(std::string_view key, const std::optional<std::string>& condition,
                             bool descending, const KeyTable& table, Dialect dialect);

}  // namespace korvide::report::sql

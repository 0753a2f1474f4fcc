// A table's structure as SQL statements: CREATE TABLE with a column per
// field (system columns left out), the primary key as its constraint, and a
// CREATE INDEX per order whose key SQL can say; a comment for every order,
// field or name that does not go over as it stands. Names are made unique
// across a whole script: tables and indexes share one set of names, as
// they do in the databases.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/sql_names.h"

namespace korvide::report::sql {

// Texts are UTF-8, decoded from the files by the table's code page.
struct Field {
  std::string name;  // as stored (or the long name), upper or mixed case
  char type = 0;
  std::uint16_t width = 0;
  std::uint8_t decimals = 0;
  bool binary = false;         // no code-page translation: the bytes go to a byte column
  bool autoincrement = false;  // the table numbers new records itself
  bool system = false;         // a column the table keeps for itself (_NullFlags)
  std::string short_name;      // the name as stored when `name` is the long name
};

struct Order {
  std::string name;
  std::string key;  // as stored
  std::optional<std::string> for_expression;
  bool unique = false;  // xBase "unique": the first record of each key is indexed
  bool descending = false;
  bool candidate = false;  // refuses a second record of a key
  bool primary = false;    // the table's primary key
};

struct Table {
  std::string file;     // the table file's name as opened
  std::string kind;     // the table kind's name
  bool visual = false;  // a Visual FoxPro table ("B" is a double)
  std::string name;     // the base name of the file, or the long name
  std::string alias;    // the name a key may give its own table by, upper case
  std::vector<Field> fields;
  std::vector<Order> orders;
};

// What an order becomes: a statement, or none with the reason; a note may
// come with a statement too (an xBase unique tag, a primary key over an
// expression).
struct OrderSql {
  std::optional<std::string> statement;  // one line, ending in ';'
  std::optional<std::string> note;
};

// The SQL type of a field; none for a column left out.
std::optional<std::string> column_type(const Field& field, bool visual, Dialect dialect);

// The statements for tables of one script.
class Schema {
 public:
  explicit Schema(Dialect dialect) : dialect_(dialect) {}

  struct Written {
    std::string text;              // comments and statements, each line ending in LF
    std::vector<OrderSql> orders;  // one per order of the table, in order
  };
  Written table(const Table& table);

 private:
  Dialect dialect_;
  NameSet relations_;  // tables, indexes and the names the databases make for them
};

}  // namespace korvide::report::sql

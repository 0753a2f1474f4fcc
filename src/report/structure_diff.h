// Two structures of a table compared, an old one against a new one: what
// was added, removed, changed or moved among the fields and the orders, and
// the table's own figures. Read from the structure document (json_document.h),
// so that a comparison sees exactly what a listing of either table shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace korvide::report {

struct FieldShape {
  long long number = 0;  // from 1, in the table's order
  // The long name where the table's container gives one, else the field name.
  std::string name;
  std::string type;                      // the type letter
  std::optional<std::string> type_name;  // as the listing names the type
  long long width = 0;
  long long decimals = 0;
  bool nullable = false;
  bool binary = false;
  bool system = false;
  bool autoincrement = false;
  // The counter's next value changes with every record added: only its step
  // is part of the structure.
  std::optional<long long> autoincrement_step;
};

struct OrderShape {
  long long number = 0;
  std::string name;
  std::string file;      // the index file, as the structure document names it
  std::string key;       // as read
  std::string key_text;  // in readable mixed case, as the listing shows it: what is compared
  std::optional<std::string> for_expression;
  bool unique = false;
  bool descending = false;
  std::optional<std::string> type;        // "primary", "candidate", "unique", "regular"
  std::optional<std::string> index_kind;  // "CDX", "IDX", "NTX"
};

struct TableShape {
  std::string file;
  std::optional<std::string> kind;
  std::optional<long long> code_page;  // the header's mark
  // A level-7 table's code page is named by its language driver.
  std::optional<std::string> language_driver;
  std::optional<long long> header_size;
  std::optional<long long> record_size;
  // Figures of the data, not of the structure.
  std::optional<long long> records;
  std::optional<std::string> last_update;
  std::optional<std::string> modified;
  std::vector<FieldShape> fields;
  std::vector<OrderShape> orders;
};

// The shape a structure document describes; std::invalid_argument when the
// text is no structure document.
TableShape shape_of_document(std::string_view document);

enum class Subject { Field, Order, Table };
enum class ChangeKind { Added, Removed, Changed, Moved };

// One side of a change: nothing (the side of an addition or a removal that
// has no such thing), a field, an order, or one of the table's figures.
using Side = std::variant<std::monostate, FieldShape, OrderShape, std::string, long long>;

struct Change {
  Subject what = Subject::Field;
  ChangeKind change = ChangeKind::Changed;
  // The field's or order's name, the table figure's name ("kind",
  // "code_page", "language_driver", "header_size", "record_size"), or for a
  // table found on one
  // side only its path below the compared directory.
  std::string name;
  Side old_side;
  Side new_side;
};

// The data's figures of one side, told beside the changes.
struct Figures {
  std::optional<long long> records;
  std::optional<std::string> last_update;
  std::optional<std::string> modified;
};

// The comparison of one table pair. A table found on one side only has no
// file on the other, and its one change tells so.
struct PairDiff {
  std::optional<std::string> old_file;
  std::optional<std::string> new_file;
  std::vector<Change> changes;
  std::optional<Figures> old_figures;  // only for a pair compared
  std::optional<Figures> new_figures;
};

// Fields are matched by name and orders by name and index file, letters
// compared without regard to their ASCII case; an index file named after its
// table is matched by its extension, so that the orders of CUST.CDX and of
// CUST2.CDX meet when CUST and CUST2 are compared. A field counts as moved
// only when its place among the fields found on both sides changed: the
// longest run of them kept in the same order stays, every other one moved.
PairDiff compare_structures(const TableShape& old_shape, const TableShape& new_shape);

// True when the index file's name, without directory and extension, is the
// table file's (CUST.CDX of CUST.DBF), in any letter case.
bool index_named_after_table(const std::string& index_file, const std::string& table_file);

// A table under one compared directory that the other does not have.
// `relative`: its path below the directory; `file`: its path as named.
PairDiff table_only_in_old(const std::string& relative, const std::string& file);
PairDiff table_only_in_new(const std::string& relative, const std::string& file);

}  // namespace korvide::report

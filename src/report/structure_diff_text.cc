/*
 * Turns a PairDiff into lines for a person to read. diff_text hands each change to the line
 * function for its subject, adds the line end itself, and closes with the data's figures when both
 * sides have them. Text from the tables passes through shown on its way out. The line functions
 * rely on how the comparison fills a change: additions have only a new side, removals only an old
 * one, and the rest have both.
 */
#include "report/structure_diff_text.h"

#include <string_view>
#include <variant>

namespace korvide::report {
namespace {

// No name in a table may drive the terminal the report is read at.
std::string shown(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and fall below 0x20; the
    // cast keeps such bytes out of the test, so letters beyond ASCII come through whole.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return out;
}

std::string field_type(const FieldShape& field) {
  return shown(field.type_name.value_or("type " + field.type));
}

// "Number 10 2 nullable": what a field is, its type first.
std::string field_rest(const FieldShape& field) {
  std::string text = std::to_string(field.width);
  // The width is always told, the decimals only when not 0: "10 2" or just "10".
  if (field.decimals != 0) text += " " + std::to_string(field.decimals);
  if (field.nullable) text += " nullable";
  if (field.binary) text += " binary";
  if (field.system) text += " system";
  if (field.autoincrement) {
    text += " autoincrement";
    if (field.autoincrement_step) text += " step " + std::to_string(*field.autoincrement_step);
  }
  return text;
}

std::string field_description(const FieldShape& field) {
  return field_type(field) + " " + field_rest(field);
}

std::string order_description(const OrderShape& order, const std::optional<std::string>& table) {
  std::string text;
  // The index file is named only when it is not the table's own, or when there is no table name to
  // judge by. For a name without a directory, find_last_of gives npos, and adding 1 wraps to 0,
  // which keeps the whole name.
  if (!table || !index_named_after_table(order.file, *table)) {
    text += "[" + shown(std::string(order.file.substr(order.file.find_last_of("/\\") + 1))) + "] ";
  }
  text += shown(order.key_text);
  if (order.for_expression) text += " FOR " + shown(*order.for_expression);
  if (order.unique) text += " unique";
  if (order.descending) text += " descending";
  // Only these two types are spelled out; uniqueness is told by its flag above.
  if (order.type == "primary" || order.type == "candidate") text += " " + *order.type;
  return text;
}

std::string value_text(const Side& side) {
  if (const auto* text = std::get_if<std::string>(&side)) return shown(*text);
  if (const auto* number = std::get_if<long long>(&side)) return std::to_string(*number);
  // Meant for table figures, where the remaining case is an empty side.
  return "none";
}

char mark(ChangeKind change) {
  switch (change) {
    case ChangeKind::Added: return '+';
    case ChangeKind::Removed: return '-';
    case ChangeKind::Changed: return '~';
    case ChangeKind::Moved: return '>';
  }
  return '?';
}

std::string field_line(const Change& change) {
  const auto& before = std::get_if<FieldShape>(&change.old_side);
  const auto& now = std::get_if<FieldShape>(&change.new_side);
  // The new side gives the number and name where there is one; a removed field has only the old. A
  // width going from 10 to 20 reads "~ field 3 CITY Character 10 -> 20", and a change of type as
  // well "Character 10 -> Number 8 2".
  const FieldShape& named = now != nullptr ? *now : *before;
  std::string line = std::string(1, mark(change.change)) + " field " +
                     std::to_string(named.number) + " " + shown(named.name) + " ";
  switch (change.change) {
    case ChangeKind::Added:
    case ChangeKind::Removed: return line + field_description(named);
    case ChangeKind::Changed:
      // The new side's type is told only when it is another.
      line += field_description(*before) + " -> ";
      if (before->type != now->type) line += field_type(*now) + " ";
      return line + field_rest(*now);
    case ChangeKind::Moved:
      return line + field_description(*now) + " (was field " + std::to_string(before->number) + ")";
  }
  return line;
}

std::string order_line(const Change& change, const PairDiff& diff) {
  const auto& before = std::get_if<OrderShape>(&change.old_side);
  const auto& now = std::get_if<OrderShape>(&change.new_side);
  std::string line = std::string(1, mark(change.change)) + " order " + shown(change.name) + " ";
  // Each side is described against its own table file, so an order in CUST.CDX compared with one
  // in CUST2.CDX shows no bracketed file on either side.
  if (before != nullptr) line += order_description(*before, diff.old_file);
  if (before != nullptr && now != nullptr) line += " -> ";
  if (now != nullptr) line += order_description(*now, diff.new_file);
  return line;
}

std::string table_line(const Change& change) {
  std::string line = std::string(1, mark(change.change)) + " table ";
  // A table on one side only is shown by its path as named, which is held in the side, not by
  // change.name.
  if (change.change != ChangeKind::Changed) {
    return line +
           value_text(change.change == ChangeKind::Added ? change.new_side : change.old_side);
  }
  // The figure's key becomes words: header_size going from 97 to 129 reads "~ table header size 97
  // -> 129".
  std::string figure = change.name;
  for (char& c : figure) {
    if (c == '_') c = ' ';
  }
  return line + figure + " " + value_text(change.old_side) + " -> " + value_text(change.new_side);
}

template <class Value>
std::string figure_line(const char* name, const std::optional<Value>& old_value,
                        const std::optional<Value>& new_value) {
  const auto text = [](const std::optional<Value>& value) {
    if (!value) return std::string("none");
    // The test has to be made at compile time, since std::to_string does not accept a string.
    if constexpr (std::is_same_v<Value, std::string>) {
      return shown(*value);
    } else {
      return std::to_string(*value);
    }
  };
  std::string line = std::string("  ") + name + " " + text(old_value);
  // An unchanged figure is told once, as "  records 12", a changed one as "  records 12 -> 15".
  // This line brings its own line end, unlike those for changes.
  if (old_value != new_value) line += " -> " + text(new_value);
  return line + "\n";
}

}  // namespace

std::string diff_heading(const std::string& old_word, const std::string& new_word) {
  return "# korvide diff " + shown(old_word) + " " + shown(new_word) + "\n";
}

std::string diff_text(const PairDiff& diff) {
  // Figures alone do not make a report: when only the record count differs, the pair gives no
  // text.
  if (diff.changes.empty()) return {};
  std::string out;
  // A table on one side only gets no heading, as its single line already names the file.
  const bool pair = diff.old_file && diff.new_file;
  if (pair) out += "== " + shown(*diff.old_file) + " -> " + shown(*diff.new_file) + "\n";
  for (const Change& change : diff.changes) {
    switch (change.what) {
      case Subject::Field: out += field_line(change); break;
      case Subject::Order: out += order_line(change, diff); break;
      case Subject::Table: out += table_line(change); break;
    }
    out += "\n";
  }
  if (diff.old_figures && diff.new_figures) {
    const Figures& o = *diff.old_figures;
    const Figures& n = *diff.new_figures;
    out += figure_line("records", o.records, n.records);
    out += figure_line("last update", o.last_update, n.last_update);
    out += figure_line("modified", o.modified, n.modified);
  }
  return out;
}

}  // namespace korvide::report

/*
 * Reads structure documents into shapes and compares two shapes into a list of changes.
 * shape_of_document takes the JSON apart, treating a missing or wrongly typed member as absent.
 * compare_structures then appends to one shared list: the table's figures first, then the fields,
 * then the orders, which is the order a report walks them in. Fields and orders are paired through
 * identity strings that are unique within a side, and moved fields are found from a longest
 * increasing run of old positions. A table that exists on one side only skips all this and gets a
 * single change.
 */
#include "report/structure_diff.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "base/ascii.h"
#include "table/names.h"

namespace korvide::report {
namespace {

using Json = nlohmann::json;

// A missing member, a null and a value of another type all give nullopt, so callers need only one
// fallback. The same holds when the row itself is no object, because find then returns end().
std::optional<std::string> text_member(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// Only JSON integers count: 10 is read, while 10.0 or "10" gives nullopt.
std::optional<long long> number_member(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  return found->get<long long>();
}

bool flag_member(const Json& object, const char* name) {
  const auto found = object.find(name);
  return found != object.end() && found->is_boolean() && found->get<bool>();
}

FieldShape field_of(const Json& row) {
  FieldShape field;
  field.number = number_member(row, "number").value_or(0);
  // A long name replaces the field name here, so it is also what the field is matched by later.
  field.name = text_member(row, "long_name").value_or(text_member(row, "name").value_or(""));
  field.type = text_member(row, "type").value_or("");
  field.type_name = text_member(row, "type_name");
  field.width = number_member(row, "width").value_or(0);
  field.decimals = number_member(row, "decimals").value_or(0);
  field.nullable = flag_member(row, "nullable");
  field.binary = flag_member(row, "binary");
  field.system = flag_member(row, "system");
  // An object marks a counter even when it has no integer "step"; null or a missing member means
  // the field has none.
  const auto counter = row.find("autoincrement");
  if (counter != row.end() && counter->is_object()) {
    field.autoincrement = true;
    field.autoincrement_step = number_member(*counter, "step");
  }
  return field;
}

OrderShape order_of(const Json& row) {
  OrderShape order;
  order.number = number_member(row, "number").value_or(0);
  order.name = text_member(row, "name").value_or("");
  order.file = text_member(row, "file").value_or("");
  order.key = text_member(row, "key").value_or("");
  // A document without key_text falls back to the raw key, so that the comparison still has a key
  // to work on.
  order.key_text = text_member(row, "key_text").value_or(order.key);
  order.for_expression = text_member(row, "for");
  order.unique = flag_member(row, "unique");
  order.descending = flag_member(row, "descending");
  order.type = text_member(row, "type");
  order.index_kind = text_member(row, "index_kind");
  return order;
}

// Names are matched without regard to ASCII case; a name that occurs twice
// on a side (some writers allow it) is matched occurrence by occurrence.
template <class Shape, class Identity>
std::vector<std::string> identities(const std::vector<Shape>& shapes, Identity identity) {
  // Each identity ends in a line feed and its count so far: fields Name and NAME become "NAME\n0"
  // and "NAME\n1". The separator keeps names apart from counts; without it the first "A1" and the
  // eleventh "A" would both be "A10". As no identity repeats within a side, the maps built from
  // them lose no entry.
  std::map<std::string, int> seen;
  std::vector<std::string> out;
  out.reserve(shapes.size());
  for (const Shape& shape : shapes) {
    const std::string id = identity(shape);
    out.push_back(id + '\n' + std::to_string(seen[id]++));
  }
  return out;
}

std::string field_identity(const FieldShape& field) { return base::upper_ascii(field.name); }

// The index file without its directory; one named after its table by its
// extension alone, as the table's own.
std::string index_file_identity(const std::string& file, const std::string& table_file) {
  // For the table CUST.DBF the index CUST.CDX gives ".CDX", while SALES.CDX stays "SALES.CDX". The
  // rfind cannot fail, since index_named_after_table is true only for a name with a dot.
  std::string index = base::upper_ascii(table::file_part(file));
  if (index_named_after_table(file, table_file)) return index.substr(index.rfind('.'));
  return index;
}

bool same_field(const FieldShape& a, const FieldShape& b) {
  // The number is left out because a change of place is told as Moved, and the name because the
  // fields were already matched by it; a name that differs in case alone is therefore no change.
  return a.type == b.type && a.width == b.width && a.decimals == b.decimals &&
         a.nullable == b.nullable && a.binary == b.binary && a.system == b.system &&
         a.autoincrement == b.autoincrement && a.autoincrement_step == b.autoincrement_step;
}

// FOR conditions, like keys, are compared without regard to ASCII case.
bool same_order(const OrderShape& a, const OrderShape& b) {
  // An absent condition equals only another absent one, so an order that gains a FOR condition has
  // changed. The raw key, the number and the index_kind take no part in the comparison.
  const auto condition = [](const OrderShape& order) {
    return order.for_expression ? std::optional(base::upper_ascii(*order.for_expression))
                                : std::nullopt;
  };
  return a.key_text == b.key_text && condition(a) == condition(b) && a.unique == b.unique &&
         a.descending == b.descending && a.type == b.type;
}

// For each position of `sequence`, whether it belongs to one longest
// increasing subsequence (patience sorting with links back).
std::vector<bool> in_longest_increasing(const std::vector<std::size_t>& sequence) {
  // tails[p] is the position of the smallest value that ends an increasing run of p + 1 members
  // found so far, so the values at these positions rise and can be searched by halves. For {1, 2,
  // 0} the piles go {0}, {0, 1}, {2, 1}; walking back from position 1 keeps positions 0 and 1 and
  // leaves out position 2.
  std::vector<std::size_t> tails;  // positions in `sequence`, by pile
  std::vector<std::ptrdiff_t> before(sequence.size(), -1);
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    const auto pile = std::lower_bound(
        tails.begin(), tails.end(), sequence[i],
        [&](std::size_t tail, std::size_t value) { return sequence[tail] < value; });
    // The link has to be taken before push_back, which may invalidate pile. A value on the first
    // pile has no predecessor and keeps -1, which ends the walk back.
    if (pile != tails.begin()) before[i] = static_cast<std::ptrdiff_t>(*(pile - 1));
    if (pile == tails.end()) {
      tails.push_back(i);
    } else {
      *pile = i;
    }
  }
  std::vector<bool> kept(sequence.size(), false);
  // The walk starts at the end of the longest run. An empty sequence starts at -1 and marks
  // nothing.
  for (std::ptrdiff_t i = tails.empty() ? -1 : static_cast<std::ptrdiff_t>(tails.back()); i >= 0;
       i = before[static_cast<std::size_t>(i)]) {
    kept[static_cast<std::size_t>(i)] = true;
  }
  return kept;
}

void compare_table_figures(const TableShape& o, const TableShape& n, std::vector<Change>& out) {
  // A figure present on one side only counts as changed, and its absent side becomes the empty
  // Side; absent on both sides it is no change. The data's figures are not compared here, so a
  // different record count alone adds nothing to the list.
  const auto figure = [&out](const char* name, const auto& a, const auto& b) {
    if (a != b) {
      out.push_back({Subject::Table, ChangeKind::Changed, name, a ? Side(*a) : Side(),
                     b ? Side(*b) : Side()});
    }
  };
  figure("kind", o.kind, n.kind);
  figure("code_page", o.code_page, n.code_page);
  figure("language_driver", o.language_driver, n.language_driver);
  figure("header_size", o.header_size, n.header_size);
  figure("record_size", o.record_size, n.record_size);
}

void compare_fields(const TableShape& o, const TableShape& n, std::vector<Change>& out) {
  const std::vector<std::string> old_ids = identities(o.fields, field_identity);
  const std::vector<std::string> new_ids = identities(n.fields, field_identity);
  std::map<std::string, std::size_t> old_at;
  for (std::size_t i = 0; i < old_ids.size(); ++i) old_at[old_ids[i]] = i;
  std::map<std::string, std::size_t> new_at;
  for (std::size_t i = 0; i < new_ids.size(); ++i) new_at[new_ids[i]] = i;

  for (std::size_t i = 0; i < o.fields.size(); ++i) {
    // Removed fields come first, in the old order; the later loop tells the others in the new
    // order.
    if (!new_at.contains(old_ids[i])) {
      out.push_back({Subject::Field, ChangeKind::Removed, o.fields[i].name, o.fields[i], {}});
    }
  }
  // The fields on both sides, in the new order, by their old places: those
  // off the longest increasing run are the ones that moved.
  std::vector<std::size_t> old_places;
  for (const std::string& id : new_ids) {
    if (const auto found = old_at.find(id); found != old_at.end()) {
      old_places.push_back(found->second);
    }
  }
  const std::vector<bool> kept = in_longest_increasing(old_places);
  // Counts the fields found on both sides, as kept has no entry for an added one. With old A B C
  // and new X B C A the old places are {1, 2, 0}: X is added without advancing the count, B and C
  // are kept, and A, the third common field, is told as moved.
  std::size_t common = 0;
  for (std::size_t i = 0; i < n.fields.size(); ++i) {
    const FieldShape& now = n.fields[i];
    const auto found = old_at.find(new_ids[i]);
    if (found == old_at.end()) {
      out.push_back({Subject::Field, ChangeKind::Added, now.name, {}, now});
      continue;
    }
    const FieldShape& before = o.fields[found->second];
    if (!same_field(before, now)) {
      out.push_back({Subject::Field, ChangeKind::Changed, now.name, before, now});
    }
    // Reached for each matched field, changed or not, so that common stays in step with kept. One
    // field can give both a Changed and a Moved entry.
    if (!kept[common++]) out.push_back({Subject::Field, ChangeKind::Moved, now.name, before, now});
  }
}

void compare_orders(const TableShape& o, const TableShape& n, std::vector<Change>& out) {
  // The file belongs to the identity, each side's judged against its own table file. An order that
  // goes from CUST.CDX to SALES.CDX is therefore told as one removed and one added.
  const auto identity_in = [](const TableShape& shape) {
    return [&shape](const OrderShape& order) {
      return base::upper_ascii(order.name) + '\n' + index_file_identity(order.file, shape.file);
    };
  };
  const std::vector<std::string> old_ids = identities(o.orders, identity_in(o));
  const std::vector<std::string> new_ids = identities(n.orders, identity_in(n));
  std::map<std::string, std::size_t> old_at;
  for (std::size_t i = 0; i < old_ids.size(); ++i) old_at[old_ids[i]] = i;
  const auto in_new = [&](const std::string& id) {
    return std::find(new_ids.begin(), new_ids.end(), id) != new_ids.end();
  };
  for (std::size_t i = 0; i < o.orders.size(); ++i) {
    if (!in_new(old_ids[i])) {
      out.push_back({Subject::Order, ChangeKind::Removed, o.orders[i].name, o.orders[i], {}});
    }
  }
  // Orders have no Moved entry: one that only stands at another number gives no change.
  for (std::size_t i = 0; i < n.orders.size(); ++i) {
    const OrderShape& now = n.orders[i];
    const auto found = old_at.find(new_ids[i]);
    if (found == old_at.end()) {
      out.push_back({Subject::Order, ChangeKind::Added, now.name, {}, now});
    } else if (!same_order(o.orders[found->second], now)) {
      out.push_back({Subject::Order, ChangeKind::Changed, now.name, o.orders[found->second], now});
    }
  }
}

Figures figures_of(const TableShape& shape) {
  // Filled by position, so this must follow the member order of Figures; last_update and modified
  // have the same type, and swapping them would still compile.
  return {shape.records, shape.last_update, shape.modified};
}

}  // namespace

bool index_named_after_table(const std::string& index_file, const std::string& table_file) {
  // Without a dot rfind gives npos and the stem is the whole name. The table file may lack an
  // extension, but the index file needs one. Only the last dot counts: CUST.OLD.CDX has the stem
  // CUST.OLD and does not belong to CUST.DBF.
  const auto stem = [](std::string_view name) { return name.substr(0, name.rfind('.')); };
  const std::string index = base::upper_ascii(table::file_part(index_file));
  const std::string table = base::upper_ascii(table::file_part(table_file));
  return index.find('.') != std::string::npos && stem(index) == stem(table);
}

TableShape shape_of_document(std::string_view document) {
  // With exceptions turned off, malformed text gives a discarded value, which is no object, so it
  // ends in the same invalid_argument as other JSON. The "korvide" member only has to be there;
  // its value is not read.
  const Json parsed = Json::parse(document, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("korvide") || !parsed.contains("fields") ||
      !parsed.at("fields").is_array()) {
    throw std::invalid_argument("not a structure document");
  }
  TableShape shape;
  if (const auto table = parsed.find("table"); table != parsed.end() && table->is_object()) {
    shape.file = text_member(*table, "file").value_or("");
    shape.kind = text_member(*table, "kind");
    shape.code_page = number_member(*table, "code_page");
    shape.language_driver = text_member(*table, "language_driver");
    shape.header_size = number_member(*table, "header_size");
    shape.record_size = number_member(*table, "record_size");
    shape.records = number_member(*table, "records");
    shape.last_update = text_member(*table, "last_update");
    shape.modified = text_member(*table, "modified");
  }
  // Rows keep the document's order. The comparison finds moves by this order, not by the "number"
  // member.
  for (const Json& row : parsed.at("fields")) shape.fields.push_back(field_of(row));
  if (const auto orders = parsed.find("orders"); orders != parsed.end() && orders->is_array()) {
    for (const Json& row : *orders) shape.orders.push_back(order_of(row));
  }
  return shape;
}

PairDiff compare_structures(const TableShape& old_shape, const TableShape& new_shape) {
  PairDiff diff;
  diff.old_file = old_shape.file;
  diff.new_file = new_shape.file;
  compare_table_figures(old_shape, new_shape, diff.changes);
  compare_fields(old_shape, new_shape, diff.changes);
  compare_orders(old_shape, new_shape, diff.changes);
  // Setting both figures is what makes the reports add their closing part on the data.
  diff.old_figures = figures_of(old_shape);
  diff.new_figures = figures_of(new_shape);
  return diff;
}

PairDiff table_only_in_old(const std::string& relative, const std::string& file) {
  PairDiff diff;
  diff.old_file = file;
  // The path under the directory becomes the change's name and the path as named its old side. The
  // new file and both figures stay unset, which is how the reports tell this case from a compared
  // pair.
  diff.changes.push_back({Subject::Table, ChangeKind::Removed, relative, file, {}});
  return diff;
}

PairDiff table_only_in_new(const std::string& relative, const std::string& file) {
  PairDiff diff;
  diff.new_file = file;
  diff.changes.push_back({Subject::Table, ChangeKind::Added, relative, {}, file});
  return diff;
}

}  // namespace korvide::report

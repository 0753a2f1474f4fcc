/*
 * Writes a PairDiff as one line of JSON. diff_json_line builds the document from the inside out:
 * each change with its two sides, then the data's figures, then the body around them. Absent
 * values are written as null rather than left out, so a reader finds the same keys in each field,
 * order and change. The ordered JSON type keeps keys as inserted, which makes the order of the
 * assignments the order of the output.
 */
#include "report/structure_diff_json.h"

#include <nlohmann/json.hpp>
#include <variant>

#include "report/json_document.h"

namespace korvide::report {
namespace {

using Json = nlohmann::ordered_json;

// A value that is absent still keeps its key, with null; an empty string stays an empty string.
template <class Value>
Json or_null(const std::optional<Value>& value) {
  return value ? Json(*value) : Json(nullptr);
}

Json field_json(const FieldShape& field) {
  Json row = Json::object();
  row["number"] = field.number;
  row["name"] = field.name;
  row["type"] = field.type;
  row["type_name"] = or_null(field.type_name);
  row["width"] = field.width;
  row["decimals"] = field.decimals;
  row["nullable"] = field.nullable;
  row["binary"] = field.binary;
  row["system"] = field.system;
  // Three cases stay distinct: null for a field without a counter, {"step":null} for a counter
  // whose step is not known, and {"step":1} for a known one.
  Json counter = nullptr;
  if (field.autoincrement) counter = Json{{"step", or_null(field.autoincrement_step)}};
  row["autoincrement"] = counter;
  return row;
}

Json order_json(const OrderShape& order) {
  Json row = Json::object();
  row["number"] = order.number;
  row["name"] = order.name;
  row["file"] = order.file;
  row["key"] = order.key;
  row["key_text"] = order.key_text;
  row["for"] = or_null(order.for_expression);
  row["unique"] = order.unique;
  row["descending"] = order.descending;
  row["type"] = or_null(order.type);
  row["index_kind"] = or_null(order.index_kind);
  return row;
}

Json side_json(const Side& side) {
  // Has one overload for each alternative of Side; a new alternative needs its own here.
  struct Visit {
    Json operator()(std::monostate) const { return nullptr; }
    Json operator()(const FieldShape& field) const { return field_json(field); }
    Json operator()(const OrderShape& order) const { return order_json(order); }
    Json operator()(const std::string& text) const { return text; }
    Json operator()(long long number) const { return number; }
  };
  return std::visit(Visit{}, side);
}

const char* subject_name(Subject what) {
  switch (what) {
    case Subject::Field: return "field";
    case Subject::Order: return "order";
    case Subject::Table: return "table";
  }
  return "";
}

const char* change_name(ChangeKind change) {
  switch (change) {
    case ChangeKind::Added: return "added";
    case ChangeKind::Removed: return "removed";
    case ChangeKind::Changed: return "changed";
    case ChangeKind::Moved: return "moved";
  }
  return "";
}

template <class Value>
Json figure_json(const std::optional<Value>& old_value, const std::optional<Value>& new_value) {
  // Both values are written even when equal, as {"old":12,"new":12}; a figure one side lacks is
  // null there.
  return Json{{"old", or_null(old_value)}, {"new", or_null(new_value)}};
}

}  // namespace

std::string diff_json_line(const PairDiff& diff) {
  Json changes = Json::array();
  for (const Change& change : diff.changes) {
    Json entry = Json::object();
    entry["what"] = subject_name(change.what);
    entry["change"] = change_name(change.change);
    entry["name"] = change.name;
    entry["old"] = side_json(change.old_side);
    entry["new"] = side_json(change.new_side);
    changes.push_back(std::move(entry));
  }
  Json info = Json::object();
  // For a table found on one side only the figures are unset and info stays an empty object.
  if (diff.old_figures && diff.new_figures) {
    info["records"] = figure_json(diff.old_figures->records, diff.new_figures->records);
    info["last_update"] = figure_json(diff.old_figures->last_update, diff.new_figures->last_update);
    info["modified"] = figure_json(diff.old_figures->modified, diff.new_figures->modified);
  }
  Json body = Json::object();
  body["old"] = or_null(diff.old_file);
  body["new"] = or_null(diff.new_file);
  body["changes"] = std::move(changes);
  body["info"] = std::move(info);
  // A pair without changes still gets its line, with an empty list. dump without an indent puts no
  // line breaks in, and those inside strings are escaped, so one pair stays one line.
  Json document = Json::object();
  document["korvide"] = kDocumentVersion;
  document["diff"] = std::move(body);
  // The names came from the structure documents, which are UTF-8 already.
  return document.dump() + "\n";
}

}  // namespace korvide::report

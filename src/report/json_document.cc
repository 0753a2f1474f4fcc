#include "report/json_document.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "base/calendar.h"
#include "report/field_rows.h"
#include "report/index_section.h"
#include "report/trace.h"
#include "table/dbf_header.h"
#include "table/dir_ops.h"
#include "table/names.h"
#include "text/propercase.h"
#include "text/utf8_text.h"

namespace korvide::report {
namespace {

// Members keep the order they are written in, so that the document reads
// as the listing does: the table, its fields, its orders.
using Json = nlohmann::ordered_json;

Json text_or_null(const std::optional<std::string>& text) {
  return text ? Json(text::utf8_from_cp437(*text)) : Json(nullptr);
}

// The header's date of the last update; null when the bytes are no date.
// Writers keep the year as the year less 1900 (2024 as 124) or as its last
// two digits (2024 as 24); no table was written before 1980, so a year byte
// below 80 is read the second way.
Json last_update(const std::array<std::uint8_t, 3>& stored) {
  const int year = (stored[0] < 80 ? 2000 : 1900) + stored[0];
  const int month = stored[1];
  const int day = stored[2];
  if (!base::is_date(year, month, day)) return nullptr;
  return base::iso_date(year, month, day);
}

// The table file's modification time as the listing's page top has it:
// local time, seconds rounded down to even.
Json modified(const table::RunState& state) {
  if (!state.ADBFINFO || state.ADBFINFO->empty()) return nullptr;
  const platform::DirEntry& entry = state.ADBFINFO->front();
  if (entry.date.year == 0) return nullptr;
  return base::iso_date(entry.date.year, entry.date.month, entry.date.day) + "T" + entry.time;
}

// A file's name as it was found: the directory part as it was given, the
// file name as the folder holds it.
std::string found_name(platform::FileSystem& files, const std::string& opened) {
  const std::string wanted = table::upper_ascii(table::file_part(opened));
  // Asked of the file system directly: the listing's search cuts a long
  // name, and the name here must be found whole.
  for (const platform::DirEntry& entry : files.find(opened)) {
    if (entry.name == wanted && !entry.found_as.empty()) {
      return text::utf8_name(std::string(table::directory_part(opened)) + entry.found_as);
    }
  }
  return text::utf8_name(opened);
}

Json table_member(Report& r, const table::WorkArea::TableDetail& detail) {
  const table::DbfHeader& header = detail.header;
  const std::optional<std::string_view> kind = table::kind_name(header.version);
  Json table = Json::object();
  table["file"] = found_name(r.files, detail.file);
  table["alias"] = text::utf8_name(r.table.TABLE_ALIAS());
  table["version"] = header.version;
  table["kind"] = kind ? Json(std::string(*kind)) : Json(nullptr);
  table["memo"] =
      detail.memo_file.empty() ? Json(nullptr) : Json(found_name(r.files, detail.memo_file));
  table["last_update"] = last_update(header.last_update);
  table["modified"] = modified(r.state);
  table["code_page"] = header.code_page;
  table["records"] = r.table.RECORD_COUNT();
  table["records_in_header"] = header.stored_count;
  table["header_size"] = r.table.HEADER_SIZE();
  table["record_size"] = r.table.RECORD_SIZE();
  return table;
}

// Which of a character field's two width readings was taken, and why.
std::string width_note(const table::FieldRow& field, std::uint16_t other_width) {
  const std::string other = std::to_string(other_width);
  if (field.width > other_width)
    return "16-bit width, which the record size agrees with; the low byte alone is " + other;
  return "low byte, with byte 17 as the decimals; the 16-bit width " + other +
         " does not add up to the record size";
}

// `visual`: the fields are a Visual FoxPro table's, where "B" is a double.
// `other_widths`: per field, the width of the reading not taken (may be
// shorter than the fields, or empty).
Json fields_member(const std::vector<table::FieldRow>& fields, bool visual,
                   const std::vector<std::optional<std::uint16_t>>& other_widths) {
  Json list = Json::array();
  long number = 0;
  for (const table::FieldRow& field : fields) {
    const std::size_t at = static_cast<std::size_t>(number);
    const std::string type(1, field.type);
    Json row = Json::object();
    row["number"] = ++number;
    row["name"] = text::utf8_from_cp437(field.name);
    row["type"] = text::utf8_from_cp437(type);
    row["type_name"] = text_or_null(FIELD_TYPE(type, visual));
    row["width"] = field.width;
    row["decimals"] = field.decimals;
    if (at < other_widths.size() && other_widths[at])
      row["width_note"] = width_note(field, *other_widths[at]);
    list.push_back(std::move(row));
  }
  return list;
}

// `where` is the line of its call in STRUCTURE_DOCUMENT, which the call
// trace names for the procedures called here.
Json orders_member(Report& r, base::SourceLine where = base::SourceLine::current()) {
  Json list = Json::array();
  const long count = INDEX_COUN(r, where);
  for (long X = 1; X <= count; ++X) {
    r.table.ORDER_SELECT(X, where);
    const std::string name = r.table.ORDER_NAME(where);
    const std::string key = r.table.ORDER_KEY(0, where);
    const std::optional<table::WorkArea::OrderDetail> detail = r.table.order_detail(X);
    Json order = Json::object();
    order["number"] = X;
    order["name"] =
        detail && detail->named_after_file ? text::utf8_name(name) : text::utf8_from_cp437(name);
    order["key"] = text::utf8_from_cp437(key);
    order["key_text"] = text::utf8_from_cp437(text::PROPERCASE(key));
    order["for"] = detail ? text_or_null(detail->for_expression) : Json(nullptr);
    order["unique"] = detail && detail->unique;
    order["descending"] = detail && detail->descending;
    order["file"] = detail ? Json(found_name(r.files, detail->file)) : Json(nullptr);
    order["index_kind"] = detail ? Json(std::string(detail->kind)) : Json(nullptr);
    list.push_back(std::move(order));
  }
  return list;
}

}  // namespace

std::string STRUCTURE_DOCUMENT(Report& r, base::SourceLine called_from) {
  Active active(r, "STRUCTURE_DOCUMENT", called_from);
  table::RunState& s = r.state;
  s.ADBFINFO = table::DIR_LIST(r.files, s.CDBFFILE.value_or("") + ".DBF");
  s.ASTRUCTURE = r.table.FIELD_LIST();
  Json document = Json::object();
  document["korvide"] = kDocumentVersion;
  const std::optional<table::WorkArea::TableDetail> detail = r.table.table_detail();
  document["table"] = detail ? table_member(r, *detail) : Json(nullptr);
  const std::optional<table::TableKind> kind =
      detail ? table::table_kind(detail->header.version) : std::nullopt;
  document["fields"] =
      fields_member(*s.ASTRUCTURE, kind && kind->visual,
                    detail ? detail->other_widths : std::vector<std::optional<std::uint16_t>>{});
  document["orders"] = orders_member(r);
  // Every text above is UTF-8 by construction: file texts were mapped from
  // code page 437, names checked or mapped.
  return document.dump();
}

void LIST_JSON(Report& r, base::SourceLine called_from) {
  Active active(r, "LIST_JSON", called_from);
  r.out.WRITE_DOCUMENT(STRUCTURE_DOCUMENT(r) + "\n");
}

}  // namespace korvide::report

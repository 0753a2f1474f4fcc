#include "report/json_document.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "base/calendar.h"
#include "report/field_rows.h"
#include "report/found_name.h"
#include "report/index_section.h"
#include "report/name_text.h"
#include "report/order_text.h"
#include "report/sql_script.h"
#include "report/table_facts.h"
#include "report/trace.h"
#include "table/dbf_header.h"
#include "table/dir_ops.h"
#include "table/names.h"
#include "table/table_files.h"
#include "text/code_pages.h"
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
  // An ISO date has four digits of year: a stamp outside them (a clock set
  // far off, a file system's own limits) is no date the document can give.
  if (entry.date.year < 1000 || entry.date.year > 9999) return nullptr;
  return base::iso_date(entry.date.year, entry.date.month, entry.date.day) + "T" + entry.time;
}

// The table file is found once, by the search the page top's date comes
// from; only a name longer than that search takes is looked for again.
std::string found_table(Report& r, const std::string& opened) {
  if (r.state.ADBFINFO) {
    if (std::optional<std::string> found = found_among(*r.state.ADBFINFO, opened)) return *found;
  }
  return found_name(r.files, opened);
}

Json number_or_null(const std::optional<std::uint64_t>& number) {
  return number ? Json(*number) : Json(nullptr);
}

// What the table's database container says, beside what the header says.
void container_members(Report& r, const TableFacts& facts, Json& table) {
  const std::optional<std::string>& link = facts.extras.back_link;
  table["database"] = link ? Json(text::utf8_name(*link)) : Json(nullptr);
  const bool found =
      facts.container && (facts.container->status == table::ContainerStatus::Read ||
                          facts.container->status == table::ContainerStatus::NotListed);
  table["database_file"] = found ? Json(found_name(r.files, facts.container->file)) : Json(nullptr);
  const table::ContainerTable* listed = facts.container_table();
  table["long_name"] = listed ? Json(name_utf8(listed->long_name, facts.code_page)) : Json(nullptr);
}

Json table_member(Report& r, const table::WorkArea::TableDetail& detail, const TableFacts& facts) {
  const table::DbfHeader& header = detail.header;
  const std::string_view kind = detail.kind.name;
  Json table = Json::object();
  table["file"] = found_table(r, detail.file);
  table["alias"] = text::utf8_name(r.table.TABLE_ALIAS());
  table["version"] = header.version;
  table["kind"] = std::string(kind);
  table["memo"] =
      detail.memo_file.empty() ? Json(nullptr) : Json(found_name(r.files, detail.memo_file));
  // Not found: the name it was looked for under, as the open formed it.
  table["memo_missing"] =
      detail.memo_missing.empty() ? Json(nullptr) : Json(text::utf8_name(detail.memo_missing));
  table["production_index"] = detail.production_index;
  table["language_driver"] = detail.header.language_driver.empty()
                                 ? Json(nullptr)
                                 : Json(text::utf8_from_cp437(detail.header.language_driver));
  table["memo_block_size"] = number_or_null(facts.extras.memo_block_size);
  table["memo_size"] = number_or_null(facts.extras.memo_size);
  table["last_update"] = last_update(header.last_update);
  table["modified"] = modified(r.state);
  table["code_page"] = header.code_page;
  const std::optional<text::CodePageMark> mark = text::code_page_mark(header.code_page);
  table["code_page_name"] = mark ? Json(text::code_page_name(mark->code_page)) : Json(nullptr);
  table["code_page_label"] = mark ? Json(std::string(mark->label)) : Json(nullptr);
  table["cpg"] = facts.cpg ? Json(text::utf8_name(*facts.cpg)) : Json(nullptr);
  table["code_page_source"] = std::string(facts.code_page.source);
  table["records"] = r.table.RECORD_COUNT();
  table["records_in_header"] = header.stored_count;
  table["header_size"] = r.table.HEADER_SIZE();
  table["record_size"] = r.table.RECORD_SIZE();
  // Counted only when the records were read (--check).
  table["deleted_records"] = facts.records ? Json(facts.records->deleted) : Json(nullptr);
  container_members(r, facts, table);
  return table;
}

// What the index format says of the values its keys hold; null where it
// keeps no such byte.
Json key_type_member(table::KeyType type) {
  switch (type) {
    case table::KeyType::Character: return "character";
    case table::KeyType::Numeric: return "numeric";
    case table::KeyType::Date: return "date";
    case table::KeyType::Unknown: break;
  }
  return nullptr;
}

// Which of a character field's two width readings was taken, and why.
std::string width_note(const table::FieldRow& field, std::uint16_t other_width) {
  const std::string other = std::to_string(other_width);
  if (field.width > other_width)
    return "16-bit width, which the record size agrees with; the low byte alone is " + other;
  return "low byte, with byte 17 as the decimals; the 16-bit width " + other +
         " does not add up to the record size";
}

Json autoincrement(const std::optional<table::Autoincrement>& counter) {
  if (!counter) return nullptr;
  Json member = Json::object();
  member["next"] = counter->next;
  member["step"] = counter->step ? Json(*counter->step) : Json(nullptr);
  return member;
}

// The fields of a table of `kind`, with the listing's type names; `detail`
// the open table's (none while no table is open).
Json fields_member(const std::vector<table::FieldRow>& fields, const table::TableKind* kind,
                   const TableFacts& facts, const table::WorkArea::TableDetail* detail) {
  Json list = Json::array();
  long number = 0;
  for (const table::FieldRow& field : fields) {
    const std::string type(1, field.type);
    const auto index = static_cast<std::size_t>(number);
    const table::FieldFlags flags =
        index < facts.extras.fields.size() ? facts.extras.fields[index] : table::FieldFlags{};
    const std::string* long_name = facts.long_field_name(index);
    Json row = Json::object();
    row["number"] = ++number;
    // Decoded from the bytes as stored, in the letter case the listing has.
    row["name"] = facts.stored_name_utf8(index, field.name, std::string::npos);
    row["long_name"] = long_name ? Json(name_utf8(*long_name, facts.code_page)) : Json(nullptr);
    row["type"] = text::utf8_from_cp437(type);
    row["type_name"] = text_or_null(kind ? FIELD_TYPE(type, *kind) : std::nullopt);
    row["width"] = field.width;
    row["decimals"] = field.decimals;
    if (detail && index < detail->other_widths.size() && detail->other_widths[index])
      row["width_note"] = width_note(field, *detail->other_widths[index]);
    row["nullable"] = flags.nullable;
    row["binary"] = flags.binary;
    row["system"] = flags.system;
    row["autoincrement"] = autoincrement(flags.autoincrement);
    list.push_back(std::move(row));
  }
  return list;
}

// `where` is the line of its call in STRUCTURE_DOCUMENT, which the call
// trace names for the procedures called here.
std::string_view order_type(const table::WorkArea::OrderDetail& detail, const std::string& name,
                            const TableFacts& facts) {
  const table::ContainerTable* listed = facts.container_table();
  const auto same = [&name](const std::string& tag) {
    return table::upper_ascii(tag) == table::upper_ascii(name);
  };
  if (listed && listed->primary_key && same(*listed->primary_key)) return "primary";
  if (detail.candidate) return "candidate";
  if (detail.unique) return "unique";
  return "regular";
}

Json orders_member(Report& r, const TableFacts& facts,
                   base::SourceLine where = base::SourceLine::current()) {
  Json list = Json::array();
  // The orders as a PostgreSQL script says them, the table alone in it.
  const std::vector<sql::OrderSql> statements =
      sql::Schema(sql::Dialect::PostgreSql).table(SQL_TABLE(r, facts, where)).orders;
  const long count = INDEX_COUN(r, where);
  for (long X = 1; X <= count; ++X) {
    r.table.ORDER_SELECT(X, where);
    const std::string name = r.table.ORDER_NAME(where);
    const std::string key = r.table.ORDER_KEY(0, where);
    const std::optional<table::WorkArea::OrderDetail> detail = r.table.order_detail(X);
    Json order = Json::object();
    order["number"] = X;
    const OrderText texts = order_text(r.table, X, facts.code_page);
    order["name"] = detail && detail->named_after_file ? text::utf8_name(name)
                                                       : name_utf8(texts.name, facts.code_page);
    order["key"] = name_utf8(texts.key, facts.code_page);
    order["key_text"] = name_utf8(texts.key_text, facts.code_page);
    order["key_stored"] =
        detail ? Json(name_utf8(detail->key_stored, facts.code_page)) : Json(nullptr);
    order["for"] = detail && detail->for_expression
                       ? Json(name_utf8(*detail->for_expression, facts.code_page))
                       : Json(nullptr);
    order["type"] = detail ? Json(std::string(order_type(*detail, name, facts))) : Json(nullptr);
    order["nullable_key"] = detail && detail->nullable_key;
    order["unique"] = detail && detail->unique;
    order["descending"] = detail && detail->descending;
    order["file"] = detail ? Json(found_name(r.files, detail->file)) : Json(nullptr);
    order["index_kind"] = detail ? Json(std::string(detail->kind)) : Json(nullptr);
    order["key_type"] = detail ? key_type_member(detail->key_type) : Json(nullptr);
    // Already UTF-8: the translation is made of decoded texts.
    const auto at = static_cast<std::size_t>(X - 1);
    const sql::OrderSql* said = at < statements.size() ? &statements[at] : nullptr;
    order["sql"] = said && said->statement ? Json(*said->statement) : Json(nullptr);
    order["sql_note"] = said && said->note ? Json(*said->note) : Json(nullptr);
    list.push_back(std::move(order));
  }
  return list;
}

Json warnings_member(const TableWarnings& warnings) {
  Json list = Json::array();
  for (const Warning& warning : warnings.entries()) {
    Json entry = Json::object();
    entry["code"] = warning.code;
    // The texts name files and fields as the console does: their bytes
    // read as code page 437.
    entry["text"] = text::utf8_from_cp437(warning.text);
    list.push_back(std::move(entry));
  }
  return list;
}

}  // namespace

std::string STRUCTURE_DOCUMENT(Report& r, base::SourceLine called_from) {
  Active active(r, "STRUCTURE_DOCUMENT", called_from);
  table::RunState& s = r.state;
  s.ADBFINFO = table::DIR_LIST(r.files, table::table_file_name(s.CDBFFILE.value_or(""), s.CDBFEXT));
  s.ASTRUCTURE = r.table.FIELD_LIST();
  Json document = Json::object();
  document["korvide"] = kDocumentVersion;
  const std::optional<table::WorkArea::TableDetail> detail = r.table.table_detail();
  TableFacts gathered;
  if (r.facts == nullptr) gathered = gather_table_facts(r.files, r.table, s.CENCODING);
  const TableFacts& facts = r.facts != nullptr ? *r.facts : gathered;
  document["table"] = detail ? table_member(r, *detail, facts) : Json(nullptr);
  const table::TableKind* kind = detail ? &detail->kind : nullptr;
  document["fields"] = fields_member(*s.ASTRUCTURE, kind, facts, detail ? &*detail : nullptr);
  document["orders"] = orders_member(r, facts);
  document["warnings"] = warnings_member(facts.warnings);
  // The index files Default left out, which no order of the document
  // stands for: a table without them must not pass for one without indexes.
  if (!r.table.index_problems().empty()) {
    Json problems = Json::array();
    for (const table::WorkArea::IndexProblem& problem : r.table.index_problems()) {
      Json entry = Json::object();
      entry["file"] = text::utf8_name(problem.file);
      entry["reason"] = text::utf8_from_cp437(problem.reason);
      problems.push_back(std::move(entry));
    }
    document["index_problems"] = std::move(problems);
  }
  // Every text above is UTF-8 by construction: file texts were mapped from
  // code page 437, names checked or mapped.
  return document.dump();
}

std::string FAILURE_DOCUMENT(const TableFailure& failure) {
  auto or_null = [](const auto& value) { return value ? Json(*value) : Json(nullptr); };
  Json error = Json::object();
  error["file"] = text::utf8_name(failure.file);
  error["subsystem"] = or_null(failure.subsystem);
  error["code"] = or_null(failure.code);
  error["message"] = text::utf8_from_cp437(failure.message);
  // A reader's reason may quote bytes of the damaged file.
  error["reason"] = failure.reason ? Json(text::utf8_from_cp437(*failure.reason)) : Json(nullptr);
  error["dos_error"] = or_null(failure.dos_error);
  error["exit_code"] = failure.exit_code;
  Json document = Json::object();
  document["korvide"] = kDocumentVersion;
  document["table"] = nullptr;
  document["fields"] = Json::array();
  document["orders"] = Json::array();
  document["error"] = std::move(error);
  return document.dump() + "\n";
}

void LIST_JSON(Report& r, base::SourceLine called_from) {
  Active active(r, "LIST_JSON", called_from);
  r.out.WRITE_DOCUMENT(STRUCTURE_DOCUMENT(r) + "\n");
}

}  // namespace korvide::report

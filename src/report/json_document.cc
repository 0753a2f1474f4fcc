#include "report/json_document.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "base/calendar.h"
#include "output/json_text.h"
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

using output::JsonText;

std::optional<std::string> utf8_or_none(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return text::utf8_from_cp437(*text);
}

// The header's date of the last update; none when the bytes are no date.
// Writers keep the year as the year less 1900 (2024 as 124) or as its last
// two digits (2024 as 24); no table was written before 1980, so a year byte
// below 80 is read the second way.
std::optional<std::string> last_update(const std::array<std::uint8_t, 3>& stored) {
  const int year = (stored[0] < 80 ? 2000 : 1900) + stored[0];
  const int month = stored[1];
  const int day = stored[2];
  if (!base::is_date(year, month, day)) return std::nullopt;
  return base::iso_date(year, month, day);
}

// The table file's modification time as the listing's page top has it:
// local time, seconds rounded down to even.
std::optional<std::string> modified(const table::RunState& state) {
  if (!state.ADBFINFO || state.ADBFINFO->empty()) return std::nullopt;
  const platform::DirEntry& entry = state.ADBFINFO->front();
  // An ISO date has four digits of year: a stamp outside them (a clock set
  // far off, a file system's own limits) is no date the document can give.
  if (entry.date.year < 1000 || entry.date.year > 9999) return std::nullopt;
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

// What the table's database container says, beside what the header says.
void container_members(Report& r, const TableFacts& facts, JsonText& out) {
  const std::optional<std::string>& link = facts.extras.back_link;
  out.key("database").text_or_null(link ? std::optional(text::utf8_name(*link)) : std::nullopt);
  const bool found =
      facts.container && (facts.container->status == table::ContainerStatus::Read ||
                          facts.container->status == table::ContainerStatus::NotListed);
  out.key("database_file")
      .text_or_null(found ? std::optional(found_name(r.files, facts.container->file))
                          : std::nullopt);
  const table::ContainerTable* listed = facts.container_table();
  out.key("long_name")
      .text_or_null(listed ? std::optional(name_utf8(listed->long_name, facts.code_page))
                           : std::nullopt);
}

void table_member(Report& r, const table::WorkArea::TableDetail& detail, const TableFacts& facts,
                  JsonText& out) {
  const table::DbfHeader& header = detail.header;
  out.begin_object();
  out.key("file").text(found_table(r, detail.file));
  out.key("alias").text(text::utf8_name(r.table.TABLE_ALIAS()));
  out.key("version").number(header.version);
  out.key("kind").text(detail.kind.name);
  out.key("memo").text_or_null(detail.memo_file.empty()
                                   ? std::nullopt
                                   : std::optional(found_name(r.files, detail.memo_file)));
  // Not found: the name it was looked for under, as the open formed it.
  out.key("memo_missing")
      .text_or_null(detail.memo_missing.empty()
                        ? std::nullopt
                        : std::optional(text::utf8_name(detail.memo_missing)));
  out.key("production_index").boolean(detail.production_index);
  out.key("language_driver")
      .text_or_null(detail.header.language_driver.empty()
                        ? std::nullopt
                        : std::optional(text::utf8_from_cp437(detail.header.language_driver)));
  out.key("memo_block_size").number_or_null(facts.extras.memo_block_size);
  out.key("memo_size").number_or_null(facts.extras.memo_size);
  out.key("last_update").text_or_null(last_update(header.last_update));
  out.key("modified").text_or_null(modified(r.state));
  out.key("code_page").number(header.code_page);
  const std::optional<text::CodePageMark> mark = text::code_page_mark(header.code_page);
  out.key("code_page_name")
      .text_or_null(mark ? std::optional(text::code_page_name(mark->code_page)) : std::nullopt);
  out.key("code_page_label")
      .text_or_null(mark ? std::optional(std::string(mark->label)) : std::nullopt);
  out.key("cpg").text_or_null(facts.cpg ? std::optional(text::utf8_name(*facts.cpg))
                                        : std::nullopt);
  out.key("code_page_source").text(facts.code_page.source);
  out.key("records").number(r.table.RECORD_COUNT());
  out.key("records_in_header").number(header.stored_count);
  out.key("header_size").number(r.table.HEADER_SIZE());
  out.key("record_size").number(r.table.RECORD_SIZE());
  // Counted only when the records were read (--check).
  out.key("deleted_records")
      .number_or_null(facts.records ? std::optional(facts.records->deleted) : std::nullopt);
  container_members(r, facts, out);
  out.end_object();
}

// What the index format says of the values its keys hold; none where it
// keeps no such byte.
std::optional<std::string> key_type_member(table::KeyType type) {
  switch (type) {
    case table::KeyType::Character: return "character";
    case table::KeyType::Numeric: return "numeric";
    case table::KeyType::Date: return "date";
    case table::KeyType::Unknown: break;
  }
  return std::nullopt;
}

// Which of a character field's two width readings was taken, and why.
std::string width_note(const table::FieldRow& field, std::uint16_t other_width) {
  const std::string other = std::to_string(other_width);
  if (field.width > other_width)
    return "16-bit width, which the record size agrees with; the low byte alone is " + other;
  return "low byte, with byte 17 as the decimals; the 16-bit width " + other +
         " does not add up to the record size";
}

void autoincrement(const std::optional<table::Autoincrement>& counter, JsonText& out) {
  if (!counter) return out.null();
  out.begin_object();
  out.key("next").number(counter->next);
  out.key("step").number_or_null(counter->step);
  out.end_object();
}

// The fields of a table of `kind`, with the listing's type names; `detail`
// the open table's (none while no table is open).
void fields_member(const std::vector<table::FieldRow>& fields, const table::TableKind* kind,
                   const TableFacts& facts, const table::WorkArea::TableDetail* detail,
                   JsonText& out) {
  out.begin_array();
  long number = 0;
  for (const table::FieldRow& field : fields) {
    const std::string type(1, field.type);
    const auto index = static_cast<std::size_t>(number);
    const table::FieldFlags flags =
        index < facts.extras.fields.size() ? facts.extras.fields[index] : table::FieldFlags{};
    const std::string* long_name = facts.long_field_name(index);
    out.begin_object();
    out.key("number").number(++number);
    // Decoded from the bytes as stored, in the letter case the listing has.
    out.key("name").text(facts.stored_name_utf8(index, field.name, std::string::npos));
    out.key("long_name")
        .text_or_null(long_name ? std::optional(name_utf8(*long_name, facts.code_page))
                                : std::nullopt);
    out.key("type").text(text::utf8_from_cp437(type));
    out.key("type_name").text_or_null(utf8_or_none(kind ? FIELD_TYPE(type, *kind) : std::nullopt));
    out.key("width").number(field.width);
    out.key("decimals").number(field.decimals);
    if (detail && index < detail->other_widths.size() && detail->other_widths[index])
      out.key("width_note").text(width_note(field, *detail->other_widths[index]));
    out.key("nullable").boolean(flags.nullable);
    out.key("binary").boolean(flags.binary);
    out.key("system").boolean(flags.system);
    autoincrement(flags.autoincrement, out.key("autoincrement"));
    out.end_object();
  }
  out.end_array();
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

void orders_member(Report& r, const TableFacts& facts, JsonText& out,
                   base::SourceLine where = base::SourceLine::current()) {
  out.begin_array();
  // The orders as a PostgreSQL script says them, the table alone in it.
  const std::vector<sql::OrderSql> statements =
      sql::Schema(sql::Dialect::PostgreSql).table(SQL_TABLE(r, facts, where)).orders;
  const long count = INDEX_COUN(r, where);
  for (long X = 1; X <= count; ++X) {
    r.table.ORDER_SELECT(X, where);
    const std::string name = r.table.ORDER_NAME(where);
    const std::optional<table::WorkArea::OrderDetail> detail = r.table.order_detail(X);
    out.begin_object();
    out.key("number").number(X);
    const OrderText texts = order_text(r.table, X, facts.code_page);
    out.key("name").text(detail && detail->named_after_file
                             ? text::utf8_name(name)
                             : name_utf8(texts.name, facts.code_page));
    out.key("key").text(name_utf8(texts.key, facts.code_page));
    out.key("key_text").text(name_utf8(texts.key_text, facts.code_page));
    out.key("key_stored")
        .text_or_null(detail ? std::optional(name_utf8(detail->key_stored, facts.code_page))
                             : std::nullopt);
    out.key("for").text_or_null(
        detail && detail->for_expression
            ? std::optional(name_utf8(*detail->for_expression, facts.code_page))
            : std::nullopt);
    out.key("type").text_or_null(
        detail ? std::optional(std::string(order_type(*detail, name, facts))) : std::nullopt);
    out.key("nullable_key").boolean(detail && detail->nullable_key);
    out.key("unique").boolean(detail && detail->unique);
    out.key("descending").boolean(detail && detail->descending);
    out.key("file").text_or_null(detail ? std::optional(found_name(r.files, detail->file))
                                        : std::nullopt);
    out.key("index_kind")
        .text_or_null(detail ? std::optional(std::string(detail->kind)) : std::nullopt);
    out.key("key_type").text_or_null(detail ? key_type_member(detail->key_type) : std::nullopt);
    // Already UTF-8: the translation is made of decoded texts.
    const auto at = static_cast<std::size_t>(X - 1);
    const sql::OrderSql* said = at < statements.size() ? &statements[at] : nullptr;
    out.key("sql").text_or_null(said ? said->statement : std::nullopt);
    out.key("sql_note").text_or_null(said ? said->note : std::nullopt);
    out.end_object();
  }
  out.end_array();
}

void warnings_member(const TableWarnings& warnings, JsonText& out) {
  out.begin_array();
  for (const Warning& warning : warnings.entries()) {
    out.begin_object();
    out.key("code").text(warning.code);
    // The texts name files and fields as the console does: their bytes
    // read as code page 437.
    out.key("text").text(text::utf8_from_cp437(warning.text));
    out.end_object();
  }
  out.end_array();
}

}  // namespace

std::string STRUCTURE_DOCUMENT(Report& r, base::SourceLine called_from) {
  Active active(r, "STRUCTURE_DOCUMENT", called_from);
  table::RunState& s = r.state;
  s.ADBFINFO = table::DIR_LIST(r.files, table::table_file_name(s.CDBFFILE.value_or(""), s.CDBFEXT));
  s.ASTRUCTURE = r.table.FIELD_LIST();
  JsonText out;
  out.begin_object();
  out.key("korvide").number(kDocumentVersion);
  const std::optional<table::WorkArea::TableDetail> detail = r.table.table_detail();
  TableFacts gathered;
  if (r.facts == nullptr) gathered = gather_table_facts(r.files, r.table, s.CENCODING);
  const TableFacts& facts = r.facts != nullptr ? *r.facts : gathered;
  if (detail) {
    table_member(r, *detail, facts, out.key("table"));
  } else {
    out.key("table").null();
  }
  const table::TableKind* kind = detail ? &detail->kind : nullptr;
  fields_member(*s.ASTRUCTURE, kind, facts, detail ? &*detail : nullptr, out.key("fields"));
  orders_member(r, facts, out.key("orders"));
  warnings_member(facts.warnings, out.key("warnings"));
  // The index files Default left out, which no order of the document
  // stands for: a table without them must not pass for one without indexes.
  if (!r.table.index_problems().empty()) {
    out.key("index_problems").begin_array();
    for (const table::WorkArea::IndexProblem& problem : r.table.index_problems()) {
      out.begin_object();
      out.key("file").text(text::utf8_name(problem.file));
      out.key("reason").text(text::utf8_from_cp437(problem.reason));
      out.end_object();
    }
    out.end_array();
  }
  out.end_object();
  // Every text above is UTF-8 by construction: file texts were mapped from
  // code page 437, names checked or mapped.
  return out.take();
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

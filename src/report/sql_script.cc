/*
 * Turns the open table into one part of a schema script. LIST_SQL settles which facts apply,
 * SQL_TABLE walks the fields and then the orders into an sql::Table, and the schema object turns
 * that into the text written through r.out. Facts about fields are looked up by position from 0,
 * while orders are numbered from 1 and selected one after another. The remaining functions make
 * the comment lines for the script's start and for a table that failed.
 */
#include "report/sql_script.h"

#include <optional>
#include <string>

#include "report/found_name.h"
#include "report/index_section.h"
#include "report/name_text.h"
#include "report/order_text.h"
#include "report/trace.h"
#include "table/names.h"
#include "text/utf8_text.h"

namespace korvide::report {
namespace {

bool same_name(const std::string& a, const std::string& b) {
  return table::upper_ascii(a) == table::upper_ascii(b);
}

}  // namespace

sql::Table SQL_TABLE(Report& r, const TableFacts& facts, base::SourceLine where) {
  sql::Table t;
  const std::optional<table::WorkArea::TableDetail> detail = r.table.table_detail();
  if (detail) {
    t.file = found_name(r.files, detail->file);
    t.kind = std::string(detail->kind.name);
    t.visual = detail->kind.types == table::TypeSet::Visual;
  }
  const table::ContainerTable* listed = facts.container_table();
  // A container's long name wins unless it is empty; otherwise the name comes from the file name,
  // with an unset CDBFFILE counted as empty text.
  t.name = listed && !listed->long_name.empty()
               ? name_utf8(listed->long_name, facts.code_page)
               : text::utf8_name(table::base_name(table::file_part(r.state.CDBFFILE.value_or(""))));
  t.alias = table::upper_ascii(r.table.TABLE_ALIAS());
  std::size_t index = 0;
  for (const table::FieldRow& row : r.table.FIELD_LIST()) {
    sql::Field field;
    const std::string* long_name = facts.long_field_name(index);
    field.name = facts.stored_name_utf8(index, row.name, std::string::npos);
    if (long_name) {
      field.short_name = field.name;
      field.name = name_utf8(*long_name, facts.code_page);
    }
    field.type = row.type;
    field.width = row.width;
    field.decimals = row.decimals;
    // extras.fields may hold fewer entries than the table has fields; a field past its end gets
    // default flags.
    const table::FieldFlags flags =
        index < facts.extras.fields.size() ? facts.extras.fields[index] : table::FieldFlags{};
    field.binary = flags.binary;
    field.system = flags.system || row.type == '0';
    field.autoincrement = flags.autoincrement.has_value();
    t.fields.push_back(std::move(field));
    ++index;
  }
  const long count = INDEX_COUN(r, where);
  for (long X = 1; X <= count; ++X) {
    // ORDER_NAME below takes no order number, so X has to be selected first for the primary key
    // match to test this order.
    r.table.ORDER_SELECT(X, where);
    sql::Order order;
    const OrderText texts = order_text(r.table, X, facts.code_page);
    order.name = name_utf8(texts.name, facts.code_page);
    order.key = name_utf8(texts.key, facts.code_page);
    if (const std::optional<table::WorkArea::OrderDetail> d = r.table.order_detail(X)) {
      if (d->for_expression) order.for_expression = name_utf8(*d->for_expression, facts.code_page);
      order.unique = d->unique;
      order.descending = d->descending;
      order.candidate = d->candidate;
      order.primary = listed && listed->primary_key &&
                      same_name(*listed->primary_key, r.table.ORDER_NAME(where));
    }
    t.orders.push_back(std::move(order));
  }
  return t;
}

void LIST_SQL(Report& r, sql::Schema& schema, base::SourceLine called_from) {
  Active active(r, "LIST_SQL", called_from);
  TableFacts gathered;
  // Facts already held by r are used as they are. The local stands outside the condition so that
  // the reference stays valid until the document is written.
  if (r.facts == nullptr) gathered = gather_table_facts(r.files, r.table, r.state.CENCODING);
  const TableFacts& facts = r.facts != nullptr ? *r.facts : gathered;
  r.out.WRITE_DOCUMENT(schema.table(SQL_TABLE(r, facts)).text);
}

std::string sql_script_start(const std::string& version, sql::Dialect dialect) {
  return sql::comment("korvide " + version +
                      " --sql=" + (dialect == sql::Dialect::PostgreSql ? "postgresql" : "sqlite") +
                      ": the structure of DBF tables as CREATE TABLE and CREATE INDEX");
}

std::string FAILURE_COMMENT(const TableFailure& failure) {
  // Only the message is converted from code page 437; the reason is appended as it stands.
  std::string text =
      text::utf8_name(failure.file) + " not made: " + text::utf8_from_cp437(failure.message);
  if (failure.reason) text += " (" + *failure.reason + ")";
  return sql::comment(text);
}

}  // namespace korvide::report

#include "report/sql_script.h"

#include <optional>
#include <string>

#include "report/index_section.h"
#include "report/trace.h"
#include "table/names.h"

namespace korvide::report {

sql::Table SQL_TABLE(Report& r, base::SourceLine where) {
  sql::Table t;
  const std::optional<table::WorkArea::TableDetail> detail = r.table.table_detail();
  if (detail) {
    t.file = detail->file;
    t.kind = std::string(detail->kind.name);
    t.visual = detail->kind.types == table::TypeSet::Visual;
  }
  t.name = std::string(table::base_name(table::file_part(r.state.CDBFFILE.value_or(""))));
  t.alias = table::upper_ascii(r.table.TABLE_ALIAS());
  for (const table::FieldRow& row : r.table.FIELD_LIST()) {
    sql::Field field;
    field.name = row.name;
    field.type = row.type;
    field.width = row.width;
    field.decimals = row.decimals;
    field.system = row.type == '0';
    t.fields.push_back(std::move(field));
  }
  const long count = INDEX_COUN(r, where);
  for (long X = 1; X <= count; ++X) {
    r.table.ORDER_SELECT(X, where);
    sql::Order order;
    order.name = r.table.ORDER_NAME(where);
    order.key = r.table.ORDER_KEY(0, where);
    if (const std::optional<table::WorkArea::OrderDetail> d = r.table.order_detail(X)) {
      order.for_expression = d->for_expression;
      order.unique = d->unique;
      order.descending = d->descending;
    }
    t.orders.push_back(std::move(order));
  }
  return t;
}

void LIST_SQL(Report& r, sql::Schema& schema, base::SourceLine called_from) {
  Active active(r, "LIST_SQL", called_from);
  r.out.WRITE_DOCUMENT(schema.table(SQL_TABLE(r)).text);
}

std::string sql_script_start(const std::string& version, sql::Dialect dialect) {
  return sql::comment("korvide " + version +
                      " --sql=" + (dialect == sql::Dialect::PostgreSql ? "postgresql" : "sqlite") +
                      ": the structure of DBF tables as CREATE TABLE and CREATE INDEX");
}

}  // namespace korvide::report

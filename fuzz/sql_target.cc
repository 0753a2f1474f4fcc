// The schema script of one table for any key and FOR texts. The input is
// the key, then, after a NUL, the FOR condition (none without a NUL). The
// table is fixed and holds a field of each kind a key may use. Besides not
// crashing, each dialect's script must hold nothing but comment lines and
// the lines of the statements this table makes, no control byte in any of
// them, the whole UTF-8, and no statement line may end early: outside its quoted parts a
// line holds no ';' but its last byte and no "--"; every quote is closed.
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/targets.h"
#include "report/sql_schema.h"
#include "text/utf8_text.h"

namespace korvide::fuzz {
namespace {

using report::sql::Dialect;

report::sql::Table fuzz_table(const std::string& key, const std::optional<std::string>& condition) {
  report::sql::Table t;
  t.file = "FZ.DBF";
  t.kind = "dBASE III, no memo";
  t.name = "FZ";
  t.alias = "FZ";
  const auto field = [&t](std::string name, char type, std::uint16_t width, bool binary = false) {
    report::sql::Field f;
    f.name = std::move(name);
    f.type = type;
    f.width = width;
    f.decimals = type == 'N' ? 2 : 0;
    f.binary = binary;
    t.fields.push_back(std::move(f));
  };
  field("NAME", 'C', 20);
  field("CITY", 'C', 10);
  field("AGE", 'N', 6);
  field("BORN", 'D', 8);
  field("ACTIVE", 'L', 1);
  field("RAW", 'C', 4, true);
  field("ORDER", 'C', 3);
  field("A\"B", 'C', 3);
  for (const bool candidate : {false, true}) {
    report::sql::Order order;
    order.name = candidate ? "T2" : "T1";
    order.key = key;
    order.for_expression = condition;
    order.candidate = candidate;
    order.descending = candidate;
    t.orders.push_back(order);
  }
  report::sql::Order primary;
  primary.name = "PK";
  primary.key = key;
  primary.primary = true;
  t.orders.push_back(primary);
  return t;
}

bool has_control(std::string_view line) {
  for (const char c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  return false;
}

// A statement line read as SQL: quotes closed, no ';' before the end and
// no comment start outside them.
bool whole_statement_line(std::string_view line) {
  char quote = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quote != 0) {
      if (c == quote) {
        if (i + 1 < line.size() && line[i + 1] == quote) {
          ++i;  // a doubled quote stays inside
        } else {
          quote = 0;
        }
      }
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';' && i + 1 != line.size()) {
      return false;
    } else if (c == '-' && i + 1 < line.size() && line[i + 1] == '-') {
      return false;
    }
  }
  return quote == 0;
}

void check(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    require(end != std::string::npos, "the script ends without a line end");
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    require(!has_control(line), "a control byte in a line of the script");
    if (line.starts_with("-- ")) continue;
    const bool statement = line == "CREATE TABLE fz (" || line == ");" || line.starts_with("  ") ||
                           line.starts_with("CREATE INDEX fz_t") ||
                           line.starts_with("CREATE UNIQUE INDEX fz_");
    require(statement, "a line that is neither a comment nor this table's statement");
    require(whole_statement_line(line), "a statement line that ends early or leaves a quote open");
  }
}

}  // namespace

int fuzz_sql(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  // Decoded as the report decodes a table's texts before it translates them.
  const std::string key = text::utf8_from_cp437(input.substr(0, nul));
  const std::optional<std::string> condition =
      nul == std::string_view::npos
          ? std::nullopt
          : std::optional<std::string>(text::utf8_from_cp437(input.substr(nul + 1)));
  const report::sql::Table table = fuzz_table(key, condition);
  for (const Dialect dialect : {Dialect::PostgreSql, Dialect::Sqlite}) {
    const std::string text = report::sql::Schema(dialect).table(table).text;
    check(text);
    require(text::is_utf8(text), "a script that is not UTF-8");
    require(report::sql::Schema(dialect).table(table).text == text,
            "the same table gives another script");
  }
  return 0;
}

}  // namespace korvide::fuzz

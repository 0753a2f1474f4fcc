// The translation of keys and FOR conditions into SQL, the names a script
// gives, and what a hostile name or text in a file can do to a script.
#include "report/sql_schema.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/sql_key.h"
#include "report/sql_names.h"

namespace korvide::report::sql {
namespace {

// Checks the SQL script writer from its parts up to whole scripts. Key and FOR expressions go
// through translate_key against the fixed field table here, names and texts go through the quoting
// helpers and NameSet, and tables built by people() go through Schema::table, whose text is
// compared whole or searched for lines. NameSet and Schema remember each name they give, so a
// repeated call with the same input answers differently and the order of calls matters. A test
// that needs the plain names again has to start with a new object.
const KeyTable kPeople{"PEOPLE",
                       {{"NAME", "name", 'C'},
                        {"CITY", "city", 'C'},
                        {"AGE", "age", 'N'},
                        {"BORN", "born", 'D'},
                        {"STAMP", "stamp", 'T'},
                        {"ACTIVE", "active", 'L'},
                        {"ORDER", "order", 'C'},
                        {"RAW", "raw", 'C', false, true},
                        {"NOTES", "notes", 'M'}}};

// One row: three inputs, then what translate_key must answer. A refusal is written as empty parts,
// empty columns and a null where.
struct KeyCase {
  const char* key;
  const char* condition;  // nullptr: none
  bool descending;
  std::vector<std::string> parts;  // empty: not translated
  // Bare names without DESC. STR(AGE,3) and DTOS(BORN) still count as the columns age and born,
  // but UPPER(NAME) leaves this list empty although parts holds upper(name).
  std::vector<std::string> columns;
  // Null does not by itself mean a refusal: a condition of just .NOT.DELETED() is translated and
  // leaves no WHERE behind.
  const char* where;  // nullptr: none
};

// The first part is written before the loop, so the separator stands between parts and not at
// either end. A count of 0 or 1 gives one part.
std::string repeated(const std::string& part, const std::string& between, int times) {
  std::string out = part;
  for (int i = 1; i < times; ++i) out += between + part;
  return out;
}

// ACTIVE alone is an accepted condition in another row, so the 100 levels of parentheses are the
// sole reason for this one to be refused. These strings live at namespace scope because the rows
// keep c_str() pointers into them.
const std::string kDeep = std::string(100, '(') + "ACTIVE" + std::string(100, ')');
// 80 bracketed comparisons side by side go one level deep. The expected WHERE drops the brackets,
// as a plain comparison needs none between ANDs.
const std::string kLong = repeated("(AGE > 1)", " .AND. ", 80);
const std::string kLongWhere = repeated("age > 1", " AND ", 80);

// A descending key puts DESC on each part, since SQL's DESC covers one sort term:
// CITY+STR(AGE,3)+DTOS(BORN) gives three of them. A constant on the left is swapped over with its
// operator mirrored, so 20 < AGE becomes age > 20. The deleted test can be dropped where it is
// joined by .AND., but under .OR. it would change which records match, so that row is refused.
TEST(SqlKey, TranslatesWhatSqlCanSayTheSame) {
  const KeyCase cases[] = {
      {"NAME", nullptr, false, {"name"}, {"name"}, nullptr},
      {"name", nullptr, true, {"name DESC"}, {"name"}, nullptr},
      {"AGE", nullptr, false, {"age"}, {"age"}, nullptr},
      {"people->name", nullptr, false, {"name"}, {"name"}, nullptr},
      {"PEOPLE.NAME", nullptr, false, {}, {}, nullptr},  // "." is no alias mark here
      {"NAME + CITY", nullptr, false, {"name", "city"}, {"name", "city"}, nullptr},
      {"CITY+STR(AGE,3)+DTOS(BORN)",
       nullptr,
       true,
       {"city DESC", "age DESC", "born DESC"},
       {"city", "age", "born"},
       nullptr},
      {"STR(AGE)", nullptr, false, {"age"}, {"age"}, nullptr},
      {"STR(AGE,5,2)", nullptr, false, {"age"}, {"age"}, nullptr},
      {"UPPER(NAME)", nullptr, false, {"upper(name)"}, {}, nullptr},
      {"Uppe(name)+lower(CITY)", nullptr, false, {"upper(name)", "lower(city)"}, {}, nullptr},
      {"LEFT(NAME,4)", nullptr, false, {"substr(name, 1, 4)"}, {}, nullptr},
      {"SUBSTR(NAME,1,4)", nullptr, false, {"substr(name, 1, 4)"}, {}, nullptr},
      {"SUBS(NAME,3)", nullptr, false, {"substr(name, 3)"}, {}, nullptr},
      {"ORDER", nullptr, false, {"\"order\""}, {"\"order\""}, nullptr},
      // Arithmetic, not a chain of columns.
      {"AGE + AGE", nullptr, false, {}, {}, nullptr},
      {"NAME + BORN", nullptr, false, {}, {}, nullptr},
      {"STR(NAME)", nullptr, false, {}, {}, nullptr},
      {"DTOS(STAMP)", nullptr, false, {}, {}, nullptr},
      {"UPPER(AGE)", nullptr, false, {}, {}, nullptr},
      {"SUBSTR(NAME,0,4)", nullptr, false, {}, {}, nullptr},
      {"OTHER->NAME", nullptr, false, {}, {}, nullptr},
      {"MISSING", nullptr, false, {}, {}, nullptr},
      {"TRIM(NAME)", nullptr, false, {}, {}, nullptr},
      {"RECNO()", nullptr, false, {}, {}, nullptr},
      {"NAME - CITY", nullptr, false, {}, {}, nullptr},
      {"UPPER(NAME", nullptr, false, {}, {}, nullptr},
      {"'NAME'", nullptr, false, {}, {}, nullptr},
      // A binary field is bytes: indexed as it is, but no text function of it.
      {"RAW", nullptr, false, {"raw"}, {"raw"}, nullptr},
      {"UPPER(RAW)", nullptr, false, {}, {}, nullptr},
      {"NAME", "RAW == 'x'", false, {}, {}, nullptr},
      // Nesting beyond any real key is refused, not followed; a long
      // condition of many parts is no nesting.
      {"NAME", kDeep.c_str(), false, {}, {}, nullptr},
      {"NAME", kLong.c_str(), false, {"name"}, {"name"}, kLongWhere.c_str()},
      // FOR conditions.
      {"NAME", ".NOT.DELETED()", false, {"name"}, {"name"}, nullptr},
      {"NAME", "!DELETED()", false, {"name"}, {"name"}, nullptr},
      {"NAME", "DELETED()", false, {}, {}, nullptr},
      {"NAME", "AGE > 20 .AND. .NOT. DELETED()", false, {"name"}, {"name"}, "age > 20"},
      {"NAME", "20 < AGE", false, {"name"}, {"name"}, "age > 20"},
      {"NAME", "AGE # -1.5", false, {"name"}, {"name"}, "age <> -1.5"},
      {"NAME", "ACTIVE", false, {"name"}, {"name"}, "active"},
      {"NAME", "!ACTIVE .OR. AGE>=65", false, {"name"}, {"name"}, "(NOT active OR age >= 65)"},
      {"NAME", "ACTIVE = .F.", false, {"name"}, {"name"}, "active = FALSE"},
      {"NAME",
       "CITY == 'Oslo' .AND. (AGE < 3 .OR. AGE > 90)",
       false,
       {"name"},
       {"name"},
       "city = 'Oslo' AND (age < 3 OR age > 90)"},
      {"NAME", "CITY == \"O'Hare\"", false, {"name"}, {"name"}, "city = 'O''Hare'"},
      // "=" of texts compares as far as the constant goes: not SQL's "=".
      {"NAME", "CITY = 'Oslo'", false, {}, {}, nullptr},
      {"NAME", "CITY == 5", false, {}, {}, nullptr},
      {"NAME", "AGE > CITY", false, {}, {}, nullptr},
      {"NAME", "TRIM(CITY) == 'Oslo'", false, {}, {}, nullptr},
      {"NAME", "AGE", false, {}, {}, nullptr},
      {"NAME", "CITY $ 'Oslo'", false, {}, {}, nullptr},
      {"NAME", "(.NOT.DELETED()) .OR. ACTIVE", false, {}, {}, nullptr},
  };
  for (const KeyCase& c : cases) {
    // All rows fail on the same source lines, so the trace names the row. A null condition is
    // shown as "-", because a null pointer must not be appended to a std::string.
    SCOPED_TRACE(std::string(c.key) + " FOR " + (c.condition ? c.condition : "-"));
    // Null has to become an empty optional here; building a std::string from a null pointer is
    // undefined.
    const std::optional<std::string> condition =
        c.condition ? std::optional<std::string>(c.condition) : std::nullopt;
    const KeyTranslation k =
        translate_key(c.key, condition, c.descending, kPeople, Dialect::PostgreSql);
    EXPECT_EQ(k.parts, c.parts);
    EXPECT_EQ(k.columns, c.columns);
    EXPECT_EQ(k.where, c.where ? std::optional<std::string>(c.where) : std::nullopt);
    // translated() must agree with parts, so that a caller may test either one. The reason given
    // by the translator is printed when they differ.
    EXPECT_EQ(k.translated(), !c.parts.empty()) << k.problem;
  }
}

TEST(SqlNames, IdentifiersAndLiteralsAreQuotedAsEachDialectNeeds) {
  struct Case {
    const char* name;
    const char* postgresql;
    const char* sqlite;
  };
  const Case cases[] = {
      {"cust_no", "cust_no", "cust_no"},
      {"_x1", "_x1", "_x1"},
      {"1st", "\"1st\"", "\"1st\""},
      {"ntx-char", "\"ntx-char\"", "\"ntx-char\""},
      {"order", "\"order\"", "\"order\""},
      {"time", "\"time\"", "time"},     // a PostgreSQL word, not SQLite's
      {"index", "index", "\"index\""},  // a SQLite word, not PostgreSQL's
      {"a\"b", "\"a\"\"b\"", "\"a\"\"b\""},
      {"", "\"\"", "\"\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(identifier(c.name, Dialect::PostgreSql), c.postgresql) << c.name;
    EXPECT_EQ(identifier(c.name, Dialect::Sqlite), c.sqlite) << c.name;
  }
  EXPECT_EQ(literal("it's"), "'it''s'");
  // Each control character becomes its own question mark, so CR LF gives two. The one line break
  // left is the one that ends the comment.
  EXPECT_EQ(comment("a\r\nb\x1b"), "-- a??b?\n");
  EXPECT_EQ(script_name("CUST\nNO"), "cust_no");
  EXPECT_EQ(script_name(std::string(70, 'A')), std::string(63, 'a'));
  // Letters beyond ASCII keep their case; a cut falls between characters.
  EXPECT_EQ(script_name("\xC3\x84LPHA"), "\xC3\x84lpha");
  // 62 letters and a two-byte character make 64 bytes. A cut at 63 would split that character, so
  // it is dropped whole and 62 remain.
  EXPECT_EQ(script_name(std::string(62, 'A') + "\xC3\x84"), std::string(62, 'a'));
}

// A name handed out with a suffix is taken as well, which is why the third point_id gets _3 and
// not _2 again.
TEST(SqlNames, ADuplicateGetsASuffixWithinTheLongestName) {
  NameSet names;
  EXPECT_EQ(names.take("point_id"), "point_id");
  EXPECT_EQ(names.take("point_id"), "point_id_2");
  EXPECT_EQ(names.take("point_id"), "point_id_3");
  // Exactly at the limit, so the first take returns it whole. The second gives up two letters for
  // the suffix: 61 + 2 = 63.
  const std::string long_name(63, 'x');
  EXPECT_EQ(names.take(long_name), long_name);
  // Cut before the suffix, so that the whole stays a name the server keeps
  // whole: a cut after it would meet the first name again.
  EXPECT_EQ(names.take(long_name), std::string(61, 'x') + "_2");
}

// Decimals and flags keep their defaults; the N field of width 6 is then expected as numeric(6,0).
Field field(std::string name, char type, std::uint16_t width) {
  Field f;
  f.name = std::move(name);
  f.type = type;
  f.width = width;
  return f;
}

Table people() {
  Table t;
  t.file = "PEOPLE.DBF";
  t.kind = "dBASE III, no memo";
  t.name = "PEOPLE";
  t.alias = "PEOPLE";
  // The two NAME fields collide on purpose: the later one becomes name_2, while a key on NAME
  // still means the first, as the expected indexes on name show.
  t.fields = {field("ID", 'N', 6), field("NAME", 'C', 20), field("NAME", 'C', 5),
              field("_NullFlags", '0', 1)};
  // back() is _NullFlags just as long as that field stays last in the list. The flag keeps it out
  // of the CREATE TABLE.
  t.fields.back().system = true;
  return t;
}

TEST(SqlSchema, PrimaryCandidateAndXbaseUniqueKeys) {
  Table t = people();
  // The four flags after the condition are, in order, unique in the xBase sense, descending,
  // candidate and primary.
  t.orders = {{"ID", "ID", std::nullopt, false, false, false, true},
              {"NAME", "UPPER(NAME)", std::nullopt, false, false, true, false},
              {"NAMEU", "NAME", std::nullopt, true, false, false, false},
              {"PKEY", "NAME", std::nullopt, false, false, false, false}};
  // Kept for both calls below, so that the second one meets the names given by the first.
  Schema schema(Dialect::PostgreSql);
  const Schema::Written w = schema.table(t);
  // The whole text is compared, which also fixes the order: remarks on names, the table, then the
  // indexes in tag order. PKEY would become people_pkey, but PostgreSQL gives that name by itself
  // to the index behind PRIMARY KEY, so it counts as taken although the script does not spell it
  // out.
  EXPECT_EQ(w.text,
            "-- people: the table PEOPLE.DBF (dBASE III, no memo)\n"
            "-- field NAME is the column name_2: the name name is taken by an earlier field\n"
            "-- field _NullFlags (type 0) left out: a system column\n"
            "CREATE TABLE people (\n"
            "  id numeric(6,0) NOT NULL,\n"
            "  name character varying(20),\n"
            "  name_2 character varying(5),\n"
            "  PRIMARY KEY (id)\n"
            ");\n"
            "CREATE UNIQUE INDEX people_name ON people (upper(name));\n"
            "-- tag NAMEU is unique in the xBase sense (the index keeps the first record of each "
            "key and refuses none): a plain index\n"
            "CREATE INDEX people_nameu ON people (name);\n"
            "-- tag PKEY is the index people_pkey_2: the name people_pkey is taken earlier in "
            "this script\n"
            "CREATE INDEX people_pkey_2 ON people (name);\n");
  ASSERT_EQ(w.orders.size(), 4U);
  // Taken alone, the primary key is an ALTER TABLE statement, whereas the script above has it
  // inside CREATE TABLE.
  EXPECT_EQ(w.orders[0].statement, "ALTER TABLE people ADD PRIMARY KEY (id);");
  EXPECT_FALSE(w.orders[1].note);
  // A second table of the same name in the same script.
  const Schema::Written again = schema.table(t);
  EXPECT_NE(again.text.find("CREATE TABLE people_2 ("), std::string::npos) << again.text;
  EXPECT_NE(again.text.find("-- named people_2: the name people is taken earlier"),
            std::string::npos);
}

// A primary key SQL cannot make a constraint of (an expression, a
// condition, a descending order) is a unique index with a comment; the
// table then has no PRIMARY KEY and every column stays nullable.
TEST(SqlSchema, APrimaryKeyOverMoreThanColumnsIsAUniqueIndex) {
  struct Case {
    Order primary;
    const char* index;
  };
  const Case cases[] = {
      {{"PK", "UPPER(NAME)", std::nullopt, false, false, false, true},
       "CREATE UNIQUE INDEX people_pk ON people (upper(name));"},
      {{"PK", "ID", std::string("ID > 0"), false, false, false, true},
       "CREATE UNIQUE INDEX people_pk ON people (id) WHERE id > 0;"},
      {{"PK", "ID", std::nullopt, false, true, false, true},
       "CREATE UNIQUE INDEX people_pk ON people (id DESC);"},
  };
  for (const Case& c : cases) {
    Table t = people();
    t.orders = {c.primary};
    // A new Schema for each case leaves people and people_pk free. One shared by the loop would
    // name the second table people_2, and the expected index text would no longer match.
    const Schema::Written w = Schema(Dialect::PostgreSql).table(t);
    SCOPED_TRACE(w.text);
    // The search is case-sensitive, so the remark's lower-case "primary key" does not count as a
    // match.
    EXPECT_EQ(w.text.find("PRIMARY KEY"), std::string::npos);
    EXPECT_EQ(w.text.find("NOT NULL"), std::string::npos);
    // Remark and statement are searched as one string, so they must stand on adjacent lines.
    EXPECT_NE(w.text.find("-- tag PK is the primary key, over an expression, a condition or in "
                          "descending order: a unique index\n" +
                          std::string(c.index) + "\n"),
              std::string::npos);
    EXPECT_EQ(w.orders[0].statement, c.index);
  }
}

// Whatever a file holds, a name stays one identifier, a constant one
// literal, and a comment one line: no statement can be made to end early.
TEST(SqlSchema, HostileNamesAndTextsStayInsideTheirPlace) {
  Table t;
  t.file = "EVIL\n;DROP TABLE x;.DBF";
  t.kind = "dBASE III, no memo";
  t.name = "x\"; DROP TABLE y; --";
  t.alias = "X";
  t.fields = {field("A\"B", 'C', 5), field("C", 'C', 5)};
  // T has a line break in its tag name, K a key that is not an expression, F a quote and a
  // statement inside a constant, and G a line break inside a constant.
  t.orders = {{"T\n;DROP", "A\"B", std::nullopt, false, false, false, false},
              {"K", "'; DROP TABLE x; --\nC", std::nullopt, false, false, false, false},
              {"F", "C", "C == \"'; DROP TABLE x; --\"", false, false, false, false},
              {"G", "C", "C == \"\n\"", false, false, false, false}};
  for (const Dialect d : {Dialect::PostgreSql, Dialect::Sqlite}) {
    const std::string text = Schema(d).table(t).text;
    SCOPED_TRACE(text);
    // Every line is a comment, or part of a statement this table makes.
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find('\n', start);
      const std::string line = text.substr(start, end - start);
      start = end + 1;
      // A line break let through from a name would start a line with ";drop", which fits none of
      // these forms. The quote in the table name is doubled, so the whole name remains one quoted
      // identifier.
      const bool known = line.starts_with("-- ") ||
                         line == "CREATE TABLE \"x\"\"; drop table y; --\" (" ||
                         line.starts_with("  ") || line == ");" ||
                         line.starts_with("CREATE INDEX \"x\"\"; drop table y; --_");
      EXPECT_TRUE(known) << line;
    }
    EXPECT_NE(text.find("\"a\"\"b\" "), std::string::npos);
    // F is still translated: the constant's own quote is doubled inside the enclosing pair, which
    // makes three quotes at the start.
    EXPECT_NE(text.find("WHERE c = '''; DROP TABLE x; --'"), std::string::npos);
    EXPECT_NE(text.find("-- tag G: key C FOR C == \"?\" not translated"), std::string::npos);
  }
}

}  // namespace
}  // namespace korvide::report::sql

// The schema script loaded into real databases: a PostgreSQL server of the
// test's own and SQLite. What the servers' catalogs then hold is compared
// with the structure: the columns with their types, every index with its
// parts, uniqueness, direction and predicate, and a comment for every order
// not translated. Every real table of the collection goes into one script,
// which must load with no statement refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/cdx_builder.h"
#include "support/dbf_builder.h"
#include "support/paths.h"
#include "support/real_tables.h"
#include "support/run_binary.h"
#include "support/sql_servers.h"
#include "support/temp_dir.h"

namespace korvide::testing {
namespace {

using json = nlohmann::json;
using Catalog = std::map<std::string, std::vector<std::string>>;  // by table

// "table|column|type|not null" per column, in column order.
constexpr const char* kPgColumns =
    "SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, "
    "a.attidentity FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
    "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'public' "
    "AND c.relkind = 'r' AND a.attnum > 0 AND NOT a.attisdropped ORDER BY c.relname, a.attnum";
// "table|index|unique|primary|parts|predicate" per index, parts as the
// server writes them back, each with DESC when it is descending.
constexpr const char* kPgIndexes =
    "SELECT t.relname, i.relname, ix.indisunique, ix.indisprimary, "
    "array_to_string(ARRAY(SELECT pg_get_indexdef(ix.indexrelid, k, true) || "
    "CASE WHEN ix.indoption[k - 1] & 1 = 1 THEN ' DESC' ELSE '' END "
    "FROM generate_series(1, ix.indnatts) k ORDER BY k), ', '), "
    "coalesce(pg_get_expr(ix.indpred, ix.indrelid, true), '') "
    "FROM pg_index ix JOIN pg_class i ON i.oid = ix.indexrelid "
    "JOIN pg_class t ON t.oid = ix.indrelid JOIN pg_namespace n ON n.oid = t.relnamespace "
    "WHERE n.nspname = 'public' ORDER BY t.relname, i.relname";
constexpr const char* kSqliteColumns =
    "SELECT m.name, p.name, p.type, p.\"notnull\" FROM sqlite_schema m, pragma_table_info(m.name) "
    "p "
    "WHERE m.type = 'table' ORDER BY m.name, p.cid";
// "table|index|unique|partial|parts", an expression part shown as <expr>.
constexpr const char* kSqliteIndexes =
    "SELECT m.tbl_name, l.name, l.\"unique\", l.partial, "
    "(SELECT group_concat(coalesce(x.name, '<expr>') || CASE WHEN x.\"desc\" THEN ' DESC' "
    "ELSE '' END, ', ') FROM pragma_index_xinfo(l.name) x WHERE x.key) "
    "FROM sqlite_schema m, pragma_index_list(m.name) l WHERE m.type = 'table' "
    "ORDER BY m.tbl_name, l.name";

// Rows "table|rest..." by their table.
Catalog by_table(const Rows& rows) {
  // The rows of a table keep the order the query gave them, and the tests compare whole vectors,
  // so the ORDER BY in the queries above matters.
  Catalog catalog;
  for (const std::string& row : rows) {
    const std::size_t bar = row.find('|');
    // Only the first bar splits: "staff|age|NUMERIC(3,0)|0" goes under "staff" as
    // "age|NUMERIC(3,0)|0". A row with no bar is stored whole under itself, since npos + 1 wraps
    // to 0.
    catalog[row.substr(0, bar)].push_back(row.substr(bar + 1));
  }
  return catalog;
}

// Runs the program in dir and returns what it wrote to standard output. The exit code is not
// judged here; a caller that wants it passes a pointer.
std::string script_of(const std::vector<std::string>& args, const std::string& dir,
                      int* exit_code = nullptr) {
  const BinaryRun run = run_korvide(args, dir);
  if (exit_code != nullptr) *exit_code = run.exit_code;
  // A non-fatal check, because gtest's ASSERT macros need a function that returns void. After a
  // failure the output is still returned, and the test goes on with it.
  EXPECT_TRUE(run.out.starts_with("-- korvide ")) << run.out << run.err;
  return run.out;
}

// gtest makes a new object of this class for each test, so the directory and the SQLite file are
// the test's own, while the server is shared. A test calls load() once, with a database name no
// other test uses, and then queries both databases.
class SqlDatabases : public ::testing::Test {
 public:
  // One server for the whole test program.
  static void SetUpTestSuite() { server_ = std::make_unique<PostgresServer>(); }
  // Destroys the server when the suite ends, rather than leaving it to the destruction of static
  // objects at program exit.
  static void TearDownTestSuite() { server_.reset(); }

 protected:
  // Runs before each test body. A skip or a fatal failure here keeps the body from running, so the
  // tests can use the server without checking it again.
  void SetUp() override {
    // Not installed: skipped (tools/setup --tests installs it); installed
    // but not running is a failure.
    if (!PostgresServer::server_programs()) GTEST_SKIP() << server_->problem();
    // This has to follow the skip above: without the server programs nothing can be running, and a
    // machine that lacks them would fail instead of skipping.
    ASSERT_TRUE(server_->running()) << server_->problem();
    if (!sqlite_installed()) GTEST_SKIP() << "sqlite3 is not installed (Debian package sqlite3)";
  }

  // Loads the script into a new PostgreSQL database and a new SQLite file;
  // both must take every statement.
  void load(const std::string& database, const std::string& postgresql, const std::string& sqlite) {
    // The server outlives the test, so the name must not have been created by an earlier one.
    server_->create_database(database);
    const BinaryRun pg = server_->run_script(database, postgresql);
    EXPECT_EQ(pg.exit_code, 0) << pg.err;
    // The error output must be empty as well: a warning or a notice can leave the exit code at 0,
    // and it counts as a failure here.
    EXPECT_EQ(pg.err, "");
    // Kept in the member for the SQLite queries a test makes afterwards; they need load() to have
    // run first.
    sqlite_file_ = dir_ / (database + ".sqlite");
    const BinaryRun lite = sqlite_script(sqlite_file_, sqlite);
    EXPECT_EQ(lite.exit_code, 0) << lite.err;
    EXPECT_EQ(lite.err, "");
  }

  // Static because the suite's set-up and tear-down are static functions; null before the first
  // and after the second.
  static std::unique_ptr<PostgresServer> server_;
  TempDir dir_;
  // Empty until load() sets it.
  std::string sqlite_file_;
};

std::unique_ptr<PostgresServer> SqlDatabases::server_;

// ---- Fixtures of every type and every key form ------------------------------

CdxTag tag(std::string name, std::string key, std::string for_expr = {}) {
  // The unique, candidate and descending flags keep the defaults of the struct; a test that needs
  // one sets it on the returned tag.
  CdxTag t;
  t.name = std::move(name);
  t.key = std::move(key);
  t.for_expr = std::move(for_expr);
  return t;
}

// One table with 19 tags, one or more for each form a key can take. Fifteen must turn up as
// indexes and four only as comments. Both catalogs are compared as complete lists, so an index too
// many fails as surely as a missing one.
TEST_F(SqlDatabases, EveryKeyFormBecomesTheIndexItSays) {
  DbfBuilder table;
  // ORDER is a reserved word in SQL, so the script loads only if that name is quoted, both as a
  // column and inside the index made for ORDERT.
  table.version(0x83)
      .field("NAME", 'C', 20)
      .field("CITY", 'C', 15)
      .field("AGE", 'N', 3)
      .field("SALARY", 'N', 10, 2)
      .field("RATE", 'F', 8, 3)
      .field("BORN", 'D', 8)
      .field("ACTIVE", 'L', 1)
      .field("NOTES", 'M', 10)
      .field("ORDER", 'C', 5);
  table.write(dir_ / "STAFF");
  CdxTag descending = tag("DESCAGE", "AGE");
  descending.descending = true;
  // The two kinds of uniqueness are told apart: this tag must give a plain index with a note,
  // while the candidate tag below must give a unique index.
  CdxTag unique = tag("UNIQ", "NAME");
  unique.unique = true;
  CdxTag candidate = tag("CAND", "CITY");
  candidate.candidate = true;
  // For a chain the direction has to reach each part: "city DESC, name DESC". With DESC on the
  // last part alone the cities would still run upwards.
  CdxTag both = tag("DESCCHAIN", "CITY+NAME");
  both.descending = true;
  // Some forms lose something on the way. STR() and DTOS() in MIXED only make the values joinable
  // as text, so the index is on city, age and born themselves. DELETED() has no column: RICH keeps
  // the rest of its condition, and LIVE is left with none. EITHER compares with ==, which is exact
  // and is translated; PREFIX uses the single =, which in xBase can match a beginning, and becomes
  // a comment.
  const std::string cdx =
      CdxBuilder()
          .tag(tag("NAME", "NAME"))
          .tag(tag("CHAIN", "CITY+NAME"))
          .tag(tag("MIXED", "CITY+STR(AGE,3)+DTOS(BORN)"))
          .tag(tag("UNAME", "UPPER(NAME)"))
          .tag(tag("LCITY", "LOWER(CITY)"))
          .tag(tag("LEFT4", "LEFT(NAME,4)"))
          .tag(tag("SUB", "SUBSTR(CITY,2,3)"))
          .tag(descending)
          .tag(both)
          .tag(tag("RICH", "SALARY", "AGE > 30 .AND. ACTIVE .AND. .NOT.DELETED()"))
          .tag(tag("EITHER", "RATE", "CITY == 'Oslo' .OR. !ACTIVE"))
          .tag(tag("LIVE", "NAME", ".NOT. DELETED()"))
          .tag(tag("ORDERT", "ORDER"))
          .tag(unique)
          .tag(candidate)
          .tag(tag("TRIMMED", "TRIM(NAME)"))
          .tag(tag("PREFIX", "NAME", "CITY = 'Os'"))
          .tag(tag("OTHER", "CUST->NAME"))
          .tag(tag("BYRECORD", "RECNO()"))
          .build();
  // The command line names only STAFF, so the index file is found by sharing the table's base
  // name.
  dir_.write("STAFF.CDX", cdx);

  const std::string pg = script_of({"--sql", "STAFF"}, dir_.path());
  const std::string lite = script_of({"--sql=sqlite", "STAFF"}, dir_.path());
  load("forms", pg, lite);

  // Each value is "column|type|not null|identity". The last part is empty for a column that is no
  // identity, which is why these rows end in a bar.
  const Catalog columns = by_table(server_->query("forms", kPgColumns));
  EXPECT_EQ(
      columns.at("staff"),
      (std::vector<std::string>{"name|character varying(20)|f|", "city|character varying(15)|f|",
                                "age|numeric(3,0)|f|", "salary|numeric(10,2)|f|",
                                "rate|numeric(8,3)|f|", "born|date|f|", "active|boolean|f|",
                                "notes|text|f|", "order|character varying(5)|f|"}));
  // The text is the server's own rewriting, not the script's: varchar columns appear cast to text,
  // 30 becomes 30::numeric, and LEFT(NAME,4) is held as substr(name::text, 1, 4). Rows come sorted
  // by index name, and one that ends in a bar has no predicate.
  const Catalog indexes = by_table(server_->query("forms", kPgIndexes));
  EXPECT_EQ(indexes.at("staff"),
            (std::vector<std::string>{
                "staff_cand|t|f|city|",
                "staff_chain|f|f|city, name|",
                "staff_descage|f|f|age DESC|",
                "staff_descchain|f|f|city DESC, name DESC|",
                "staff_either|f|f|rate|city::text = 'Oslo'::text OR NOT active",
                "staff_lcity|f|f|lower(city::text)|",
                "staff_left4|f|f|substr(name::text, 1, 4)|",
                "staff_live|f|f|name|",
                "staff_mixed|f|f|city, age, born|",
                "staff_name|f|f|name|",
                "staff_ordert|f|f|\"order\"|",
                "staff_rich|f|f|salary|age > 30::numeric AND active",
                "staff_sub|f|f|substr(city::text, 2, 3)|",
                "staff_uname|f|f|upper(name::text)|",
                "staff_uniq|f|f|name|",
            }));
  // What was not translated is a comment, with the key as the listing has it.
  for (const char* note : {"-- tag TRIMMED: key Trim(Name) not translated",
                           "-- tag PREFIX: key Name FOR CITY = 'Os' not translated",
                           "-- tag OTHER: key Cust->name not translated",
                           "-- tag BYRECORD: key Recno() not translated",
                           "-- tag UNIQ is unique in the xBase sense"}) {
    // Both dialects must carry each note. UNIQ is the one tag of these that also has an index; its
    // note only tells that duplicates are accepted.
    EXPECT_NE(pg.find(note), std::string::npos) << note << "\n" << pg;
    EXPECT_NE(lite.find(note), std::string::npos) << note << "\n" << lite;
  }

  // SQLite keeps the declared type as it was written, so this shows the script's own spelling,
  // VARCHAR(20), where PostgreSQL answers with its long name.
  EXPECT_EQ(
      by_table(sqlite_query(sqlite_file_, kSqliteColumns)).at("staff"),
      (std::vector<std::string>{"name|VARCHAR(20)|0", "city|VARCHAR(15)|0", "age|NUMERIC(3,0)|0",
                                "salary|NUMERIC(10,2)|0", "rate|NUMERIC(8,3)|0", "born|DATE|0",
                                "active|BOOLEAN|0", "notes|TEXT|0", "order|VARCHAR(5)|0"}));
  // The second number is 1 for a partial index: only EITHER and RICH keep a condition. The
  // predicate and the expressions themselves are not in this listing, so the PostgreSQL comparison
  // above is the one that covers them.
  EXPECT_EQ(by_table(sqlite_query(sqlite_file_, kSqliteIndexes)).at("staff"),
            (std::vector<std::string>{
                "staff_cand|1|0|city",
                "staff_chain|0|0|city, name",
                "staff_descage|0|0|age DESC",
                "staff_descchain|0|0|city DESC, name DESC",
                "staff_either|0|1|rate",
                "staff_lcity|0|0|<expr>",
                "staff_left4|0|0|<expr>",
                "staff_live|0|0|name",
                "staff_mixed|0|0|city, age, born",
                "staff_name|0|0|name",
                "staff_ordert|0|0|order",
                "staff_rich|0|1|salary",
                "staff_sub|0|0|<expr>",
                "staff_uname|0|0|<expr>",
                "staff_uniq|0|0|name",
            }));
}

// The byte after the type letter's field (18) holds a Visual FoxPro field's
// flags: 0x01 system, 0x02 nullable, 0x04 binary, 0x08 autoincrement.
void set_flags(std::string& file, std::size_t field, std::uint8_t flags) {
  // Fields count from 0, so 1 is the second field of the list. The flags are patched into the
  // finished file image, and the old byte is overwritten, not merged.
  file[dbf_damage::descriptor(field) + 18] = static_cast<char>(flags);
}

// One field for each type letter, with the binary variants of C and M and the autoincrement
// variant of I, which share their letter with the plain type and differ only in the flags.
TEST_F(SqlDatabases, EveryTypeGetsItsColumnType) {
  // The calls to set_flags below go by position in this list: a field inserted before another
  // shifts its number there.
  const std::vector<DbfFieldSpec> fields = {
      {"TEXT", 'C', 12, 0},   {"BYTES", 'C', 6, 0},    {"AMOUNT", 'N', 12, 4},
      {"RATIO", 'F', 20, 10}, {"DAY", 'D', 8, 0},      {"FLAG", 'L', 1, 0},
      {"MEMO", 'M', 4, 0},    {"BLOBMEMO", 'M', 4, 0}, {"COUNT", 'I', 4, 0},
      {"ID", 'I', 4, 0},      {"PRICE", 'Y', 8, 0},    {"STAMP", 'T', 8, 0},
      {"REAL", 'B', 8, 0},    {"OLE", 'G', 4, 0},      {"VTEXT", 'V', 30, 0},
      {"VBIN", 'Q', 16, 0},   {"BLOB", 'W', 4, 0},     {"_NullFlags", '0', 1, 0}};
  DbfBuilder builder;
  builder.version(0x30).table_flags(0x02).memo(true);
  for (const DbfFieldSpec& f : fields) builder.field(f.name, f.type, f.width, f.decimals);
  // The header is 32 bytes, 32 for each field, 1 terminator and the 263 bytes Visual FoxPro
  // reserves after it: with 18 fields, 32 + 576 + 1 + 263 = 872. The records start at this offset.
  builder.header_length(static_cast<std::uint16_t>(32 + 32 * fields.size() + 1 + 263));
  std::string bytes = builder.bytes();
  // The same letter C without this flag gives varchar, as TEXT shows; with it the column must be
  // bytea.
  set_flags(bytes, 1, 0x04);   // BYTES: binary
  set_flags(bytes, 7, 0x04);   // BLOBMEMO: binary
  // 0x0C is 0x04 and 0x08 together. The autoincrement bit turns the plain integer that COUNT gets
  // into an identity column.
  set_flags(bytes, 9, 0x0C);   // ID: autoincrement
  // 0x05 is 0x01 and 0x04 together. The system bit keeps the field out of the table, so 17 columns
  // are expected from 18 fields.
  set_flags(bytes, 17, 0x05);  // _NullFlags: system
  dir_.write("KINDS.DBF", bytes);
  dir_.write("KINDS.FPT", builder.memo_bytes());
  dir_.write("KINDS.CDX", CdxBuilder().tag(tag("ID", "ID")).build());

  const std::string pg = script_of({"--sql", "KINDS"}, dir_.path());
  load("kinds", pg, script_of({"--sql=sqlite", "KINDS"}, dir_.path()));
  // A field that is dropped must still be mentioned in the script.
  EXPECT_NE(pg.find("-- field _NULLFLAGS (type 0) left out: a system column"), std::string::npos)
      << pg;
  // In "id|integer|t|d" the d means GENERATED BY DEFAULT AS IDENTITY, and the t follows from it,
  // since an identity column is NOT NULL. A load can therefore supply its own numbers or leave
  // them out.
  EXPECT_EQ(by_table(server_->query("kinds", kPgColumns)).at("kinds"),
            (std::vector<std::string>{
                "text|character varying(12)|f|", "bytes|bytea|f|", "amount|numeric(12,4)|f|",
                "ratio|numeric(20,10)|f|", "day|date|f|", "flag|boolean|f|", "memo|text|f|",
                "blobmemo|bytea|f|", "count|integer|f|", "id|integer|t|d", "price|numeric(19,4)|f|",
                "stamp|timestamp without time zone|f|", "real|double precision|f|", "ole|bytea|f|",
                "vtext|character varying(30)|f|", "vbin|bytea|f|", "blob|bytea|f|"}));
  EXPECT_EQ(
      by_table(sqlite_query(sqlite_file_, kSqliteColumns)).at("kinds"),
      (std::vector<std::string>{
          "text|VARCHAR(12)|0", "bytes|BLOB|0", "amount|NUMERIC(12,4)|0", "ratio|NUMERIC(20,10)|0",
          "day|DATE|0", "flag|BOOLEAN|0", "memo|TEXT|0", "blobmemo|BLOB|0", "count|INTEGER|0",
          "id|INTEGER|0", "price|NUMERIC(19,4)|0", "stamp|TIMESTAMP|0", "real|REAL|0", "ole|BLOB|0",
          "vtext|VARCHAR(30)|0", "vbin|BLOB|0", "blob|BLOB|0"}));
  // The identity column numbers the rows a load leaves without one.
  EXPECT_EQ(server_->query("kinds", "INSERT INTO kinds (text) VALUES ('a'), ('b') RETURNING id"),
            (Rows{"1", "2"}));
}

// ---- Hostile names and texts -------------------------------------------------

TEST_F(SqlDatabases, NothingInAFileEndsAStatementOrAComment) {
  // Quotes, line breaks and SQL text are put in field names, tag names, keys and conditions, the
  // places from which file text reaches the script.
  DbfBuilder table;
  table.field("A\"B", 'C', 5).field("C", 'C', 5).field("D'E", 'N', 3);
  table.write(dir_ / "EVIL");
  // Closes a string literal, ends the statement, drops a table and turns the rest of the line into
  // a comment. The table x it names is really created below, so a DROP that took effect would
  // show.
  const std::string drop = "'; DROP TABLE x; --";
  // A key cannot name a field whose name holds a quote: it reads as a text.
  dir_.write("EVIL.CDX", CdxBuilder()
                             .tag(tag("QUOTED", "A\"B"))
                             .tag(tag("Q\"T", "C"))
                             .tag(tag("K", drop + "\nC"))
                             .tag(tag("F", "C", "C == \"" + drop + "\""))
                             .tag(tag("G", "C", "C == \"\n); DROP TABLE x; --\""))
                             .tag(tag("N\nDROP", "C"))
                             .build());
  // Put in front of the generated script, so that x exists before any text from the file is
  // reached. Nothing in the file names y, which should be there whatever happens.
  const std::string before = "CREATE TABLE x (k integer); CREATE TABLE y (k integer);\n";
  // A "--" comment ends with its line. The line break in the key of K would put the text after it
  // on a line of its own, as SQL, if it were copied into the comment unchanged.
  load("hostile", before + script_of({"--sql", "EVIL"}, dir_.path()),
       before + script_of({"--sql=sqlite", "EVIL"}, dir_.path()));
  // The complete list of tables: a missing x means that text from the file ran, an extra name that
  // something else was created.
  EXPECT_EQ(server_->query("hostile",
                           "SELECT relname FROM pg_class c JOIN pg_namespace n ON "
                           "n.oid = c.relnamespace WHERE nspname = 'public' AND "
                           "relkind = 'r' ORDER BY 1"),
            (Rows{"evil", "x", "y"}));
  // The quotes stay part of the names, lowered in case like the others: the script has to write
  // a"b as an identifier with its quote doubled.
  EXPECT_EQ(by_table(server_->query("hostile", kPgColumns)).at("evil"),
            (std::vector<std::string>{"a\"b|character varying(5)|f|", "c|character varying(5)|f|",
                                      "d'e|numeric(3,0)|f|"}));
  // Three of the six tags give an index. The line break in a tag name has become an underscore,
  // while the double quote is kept. In the predicate the leading apostrophe is doubled, so the
  // DROP text is just a value to compare with.
  EXPECT_EQ(by_table(server_->query("hostile", kPgIndexes)).at("evil"),
            (std::vector<std::string>{
                "evil_f|f|f|c|c::text = '''; DROP TABLE x; --'::text",
                "evil_n_drop|f|f|c|",
                "evil_q\"t|f|f|c|",
            }));
  EXPECT_EQ(sqlite_query(sqlite_file_,
                         "SELECT name FROM sqlite_schema WHERE type = 'table' "
                         "ORDER BY 1"),
            (Rows{"evil", "x", "y"}));
  EXPECT_EQ(by_table(sqlite_query(sqlite_file_, kSqliteIndexes)).at("evil"),
            (std::vector<std::string>{"evil_f|0|1|c", "evil_n_drop|0|0|c", "evil_q\"t|0|0|c"}));
}

// Every key word of the server's that is not free as a name, as a column:
// each is quoted where it must be, in both dialects.
TEST_F(SqlDatabases, KeyWordsAsColumnNames) {
  // Asked of the running server, so the list fits its version. Category U is the unreserved words,
  // which need no quoting. A DBF field name holds at most 10 characters, hence the limit on the
  // length.
  const Rows words = server_->query(
      "postgres",
      "SELECT word FROM pg_get_keywords() WHERE catcode <> 'U' AND length(word) <= 10 "
      "ORDER BY word");
  // With an empty list the comparisons below would prove nothing.
  ASSERT_GT(words.size(), 50U);
  // A word added to it must not be in the server's list already: two fields of one name cannot
  // both keep it as columns, and the expected names below would no longer fit.
  std::vector<std::string> all = words;
  // SQLite's own, beyond them.
  for (const char* w : {"abort", "action", "add", "index", "key", "plan", "pragma", "query",
                        "raise", "rowid", "vacuum", "view", "without", "glob", "regexp"})
    all.emplace_back(w);
  DbfBuilder table;
  for (const std::string& word : all) {
    // Field names are in capitals in the file and come back in small letters. The cast to unsigned
    // char is needed because toupper is undefined for negative values.
    std::string upper = word;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    table.field(upper, 'C', 1);
  }
  table.write(dir_ / "WORDS");
  load("words", script_of({"--sql", "WORDS"}, dir_.path()),
       script_of({"--sql=sqlite", "WORDS"}, dir_.path()));
  // The words themselves, without suffix or change, in the order of the fields: quoting must not
  // alter a name.
  std::vector<std::string> expected;
  for (const std::string& word : all) expected.push_back(word + "|character varying(1)|f|");
  EXPECT_EQ(by_table(server_->query("words", kPgColumns)).at("words"), expected);
  // For SQLite the load has already shown that each name was accepted; the count shows that no
  // column was lost.
  EXPECT_EQ(by_table(sqlite_query(sqlite_file_, kSqliteColumns)).at("words").size(), all.size());
}

// ---- The real tables ----------------------------------------------------------

// The column type a real field must have in PostgreSQL, from the document.
std::string expected_pg_type(const json& field, bool visual) {
  // A second statement of the type rules, kept apart from the program's own so that the two can be
  // compared. It works on a field of the JSON document; visual tells whether the table is a Visual
  // FoxPro one.
  const std::string type = field["type"];
  const long width = field["width"];
  // A key the document leaves out counts as false.
  const bool binary = field.value("binary", false);
  // Tested before the type letters, so that the counter decides. When the key is absent the
  // default is a null value, which is no object, and the field goes on to the tests below.
  if (type == "+" || field.value("autoincrement", json()).is_object()) return "integer";
  if (type == "C" || type == "V")
    return binary ? "bytea" : "character varying(" + std::to_string(width) + ")";
  if (type == "N" || type == "F") {
    // Width 10 with 2 decimals gives "numeric(10,2)". The width is taken over as the precision
    // unchanged, although in the file it also has to hold the point and the sign.
    return "numeric(" + std::to_string(width) + "," +
           std::to_string(field["decimals"].get<long>()) + ")";
  }
  if (type == "D") return "date";
  if (type == "L") return "boolean";
  if (type == "M") return binary ? "bytea" : "text";
  if (type == "I") return "integer";
  if (type == "Y") return "numeric(19,4)";
  if (type == "T" || type == "@") return "timestamp without time zone";
  // The letter B has two meanings: a double in Visual FoxPro, a binary memo elsewhere, which falls
  // through to bytea.
  if (type == "O" || (type == "B" && visual)) return "double precision";
  return "bytea";  // G, P, W, Q and the binary B
}

// The real tags whose keys are a field, UPPER() of a field, a "+" chain of
// fields, STR() or DTOS(): each must be an index, never only a comment.
// By the table's relative path: the tag, the parts as the server writes them
// back, whether unique (a candidate) and whether the primary key.
struct RealIndex {
  const char* table;
  const char* tag;
  // Written with DESC where it applies. The test looks for an empty predicate behind it, so a tag
  // whose index keeps a condition cannot be listed here.
  const char* parts;
  bool unique = false;
  bool primary = false;
};

// Paths are compared without regard to case. Several tags on one column, like the three on bin1,
// must each have an index of their own. NOTDELETED is expected with no predicate.
const RealIndex kRealIndexes[] = {
    {"dbd-xbase/t/rooms.dbf", "ROOMNAME", "roomname"},
    {"dbd-xbase/t/rooms.dbf", "FACILITY", "facility"},
    {"dbd-xbase/t/ntx-char.dbf", "NTX-CHAR", "v1"},
    {"codebase/CodeBaseServer2020/development/cblinux/table1.dbf", "BIN1A", "bin1"},
    {"codebase/CodeBaseServer2020/development/cblinux/table1.dbf", "BIN1B", "bin1"},
    {"codebase/CodeBaseServer2020/development/cblinux/table1.dbf", "BIN1C", "bin1"},
    {"codebase/CodeBaseServer2020/development/cblinux/table1.dbf", "CHAR2D", "char2"},
    {"codebase/examples/DATA/EXAMPLE.DBF", "CLASS_LIST", "grade DESC"},
    {"codebase/examples/DATA/EXAMPLE.DBF", "ID", "student_id"},
    {"codebase/examples/DATA/EXAMPLE.DBF", "NAME", "l_name, f_name"},
    {"codebase/examples/DATA/EXAMPLE.DBF", "NOTDELETED", "l_name, f_name"},
    {"codebase/examples/DATA/DATA1.DBF", "NAME_TAG", "f_name, l_name"},
    {"codebase/examples/DATA/PEOPLE.DBF", "PPL_BRTH", "birth_date"},
    {"codebase/examples/DATA/STUDENT.DBF", "STU_ID", "id"},
    {"infused-dbf/spec/fixtures/v30db/calls.dbf", "CALL_ID", "call_id", true},
    {"infused-dbf/spec/fixtures/foxprodb/contacts.dbf", "CONTACT_ID", "contact_id", true},
    {"infused-dbf/spec/fixtures/foxprodb/types.dbf", "TYPE_ID", "contact_type_id", true, true},
    {"infused-dbf/spec/fixtures/foxprodb/setup.dbf", "KEY_NAME", "key_name", true, true},
    {"go-dbase/examples/test_data/database/employees.dbf", "PRIMARYKEY", "employeeid", true, true},
    {"go-dbase/examples/test_data/database/employees.dbf", "LASTNAME", "lastname"},
    {"go-dbase/examples/test_data/database/expense reports.dbf", "DATESUBMIT", "datesubmitted"},
    {"php-xbase/tests/Resources/cdx/issue115.dbf", "COD", "cod", true},
    {"javadbf/src/test/resources/fixtures/foxpro-xsource/foxref_ref.dbf", "UNIQUEID", "uniqueid"},
};

// The script's table name for each table file, in the order of the script.
std::vector<std::pair<std::string, std::string>> script_tables(const std::string& script) {
  // Matches a line such as "-- student: the table /data/STUDENT.DBF (kind)". The last group admits
  // no parentheses, so one inside a path stays part of the path and only the final pair is taken
  // off.
  static const std::regex kTableLine("^-- (.*): the table (.*) \\(([^()]*)\\)$");
  std::vector<std::pair<std::string, std::string>> tables;
  std::stringstream lines(script);
  std::string line;
  std::smatch m;
  // The file's path goes first in the pair and the table name second. The match points into line,
  // so both texts are copied out before the next line is read.
  while (std::getline(lines, line))
    if (std::regex_match(line, m, kTableLine)) tables.emplace_back(m[2], m[1]);
  return tables;
}

// All tables go into one script, so clashes of table and index names between them are tested too.
// Each table is then checked against its JSON document: first the columns, then the number of
// indexes, and at the end the listed tags.
TEST_F(SqlDatabases, EveryRealTableLoadsWithItsIndexes) {
  // The three runs get the same paths in the same order; the pairing of script tables with
  // documents by position rests on that.
  std::vector<std::string> paths;
  for (const RealTable& t : real_tables()) paths.push_back(t.path.string());
  std::vector<std::string> pg_args = {"--sql"};
  pg_args.insert(pg_args.end(), paths.begin(), paths.end());
  std::vector<std::string> lite_args = {"--sql=sqlite"};
  lite_args.insert(lite_args.end(), paths.begin(), paths.end());
  std::vector<std::string> json_args = {"--json"};
  json_args.insert(json_args.end(), paths.begin(), paths.end());

  const std::string pg = script_of(pg_args, dir_.path());
  load("realworld", pg, script_of(lite_args, dir_.path()));

  // The documents of the tables the script made, in the same order.
  std::vector<json> documents;
  {
    // One JSON document for each line of output.
    std::stringstream lines(run_korvide(json_args, dir_.path()).out);
    std::string line;
    while (std::getline(lines, line)) {
      json document = json::parse(line);
      // A file that could not be read has a document with an error but no table in the script.
      // Keeping it would shift the documents after it against the tables.
      if (!document.contains("error")) documents.push_back(std::move(document));
    }
  }
  const auto tables = script_tables(pg);
  // Fatal, because the loop below uses one index for both lists.
  ASSERT_EQ(tables.size(), documents.size());
  // Guards against a collection that is absent or mostly unread, with which the loop would pass
  // having checked little.
  ASSERT_GT(tables.size(), 100U);

  const Catalog columns = by_table(server_->query("realworld", kPgColumns));
  const Catalog indexes = by_table(server_->query("realworld", kPgIndexes));
  // Origin 'c' is an index made by CREATE INDEX; those SQLite makes for a primary key or a UNIQUE
  // constraint have another origin and are left out.
  const Catalog lite_indexes = by_table(
      sqlite_query(sqlite_file_,
                   "SELECT m.name, l.name FROM sqlite_schema m, pragma_index_list(m.name) l "
                   "WHERE m.type = 'table' AND l.origin = 'c'"));
  std::map<std::string, std::string> name_of_file;  // relative path (upper) -> script table
  for (std::size_t i = 0; i < tables.size(); ++i) {
    const json& d = documents[i];
    const std::string& name = tables[i].second;
    SCOPED_TRACE(tables[i].first + " as " + name);
    // Cuts off the root of the collection, which leaves the form of path that kRealIndexes uses.
    std::string relative = tables[i].first.substr(realworld("").size());
    for (char& c : relative) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    name_of_file[relative] = name;
    const bool visual = d["table"]["kind"].get<std::string>().starts_with("Visual");

    // The columns: every field but the system ones, named and typed.
    std::vector<std::string> expected_columns;
    // Column names already given in this table, to work out the suffixes for repeated ones.
    std::set<std::string> taken;
    for (const json& field : d["fields"]) {
      if (field.value("system", false) || field["type"] == "0") continue;
      // The long name, where the document has one, goes before the name in the table file.
      std::string column = field["long_name"].is_string() ? field["long_name"] : field["name"];
      // Only the letters A to Z are lowered. The bytes of other characters stay as they are,
      // whatever the locale.
      for (char& c : column)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      std::string unique = column;
      // Three fields called x become x, x_2 and x_3. A suffixed name that is itself taken is
      // passed over for the next number.
      for (int n = 2; taken.count(unique) != 0; ++n) unique = column + "_" + std::to_string(n);
      taken.insert(unique);
      expected_columns.push_back(unique + "|" + expected_pg_type(field, visual));
    }
    std::vector<std::string> got_columns;
    // A table without columns has no rows in the catalog, and at() would throw for it; the list
    // then stays empty.
    if (columns.count(name) != 0) {
      for (const std::string& c : columns.at(name)) {
        // "name|type|not null|identity": the name and the type.
        got_columns.push_back(c.substr(0, c.find('|', c.find('|') + 1)));
      }
    }
    EXPECT_EQ(got_columns, expected_columns);

    // One index for each order translated, a comment for each not.
    std::size_t translated = 0;
    std::size_t primary = 0;
    for (const json& order : d["orders"]) {
      // A translated order has its statement here. Otherwise the value is no string, and sql_note
      // holds the reason.
      if (order["sql"].is_string()) {
        ++translated;
        // A primary key is added by ALTER TABLE in PostgreSQL. It is counted apart because it has
        // no CREATE INDEX in SQLite.
        if (order["sql"].get<std::string>().starts_with("ALTER TABLE")) ++primary;
      } else {
        // The line break at the end of the search text makes sure that the note ends its line,
        // with nothing cut off or added.
        EXPECT_NE(pg.find("-- " + order["sql_note"].get<std::string>() + "\n"), std::string::npos)
            << order.dump();
      }
    }
    const std::size_t pg_count = indexes.count(name) ? indexes.at(name).size() : 0;
    EXPECT_EQ(pg_count, translated);
    // SQLite's table has the same indexes made by CREATE INDEX (its primary
    // key may be the row number itself, with no index of its own).
    const std::size_t lite_count = lite_indexes.count(name) ? lite_indexes.at(name).size() : 0;
    // With three orders translated, one of them the primary key, PostgreSQL must have 3 indexes
    // and SQLite 2.
    EXPECT_EQ(lite_count, translated - primary);
  }

  // The tags that must be indexes.
  for (const RealIndex& want : kRealIndexes) {
    std::string relative = want.table;
    for (char& c : relative) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    SCOPED_TRACE(std::string(want.table) + " tag " + want.tag);
    // Fatal, since at() on the next line would throw for a path that is not there.
    ASSERT_EQ(name_of_file.count(relative), 1U) << "the table is not in the script";
    const std::string& table = name_of_file.at(relative);
    std::string tag = want.tag;
    for (char& c : tag) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // PostgreSQL names the index of an unnamed primary key after the table, as in setup_pkey, so
    // the tag's own name does not appear. Other indexes are table and tag, as in student_stu_id.
    const std::string index = want.primary ? table + "_pkey" : table + "_" + tag;
    // For the tag CALL_ID of a table named calls this is "calls_call_id|t|f|call_id|", the same
    // form as the rows of kPgIndexes, with an empty predicate.
    const std::string row = index + "|" + (want.unique ? "t" : "f") + "|" +
                            (want.primary ? "t" : "f") + "|" + want.parts + "|";
    // The conditional makes a temporary vector, and the reference keeps it alive to the end of
    // this pass.
    const std::vector<std::string>& on_table = indexes.count(table) ? indexes.at(table) : Rows{};
    const bool found = std::find(on_table.begin(), on_table.end(), row) != on_table.end() ||
                       // a second index of the name already taken in the script
                       std::any_of(on_table.begin(), on_table.end(), [&](const std::string& r) {
                         // When student_stu_id is taken, student_stu_id_2 will do. The text from
                         // the first bar on, "|f|f|id|", must still agree, so the uniqueness and
                         // the parts are checked all the same.
                         return r.starts_with(index + "_") && r.ends_with(row.substr(index.size()));
                       });
    EXPECT_TRUE(found) << "wanted " << row << ", the table has:\n"
                       << ::testing::PrintToString(on_table);
  }
}

// A duplicate key: an xBase unique tag never refused one, and its index
// takes it; a candidate key refuses it, and so does its unique index.
TEST_F(SqlDatabases, DuplicateKeysAsTheTagsTakeThem) {
  // Two tables of the collection in one script: STUDENT has the unique tag STU_ID, contacts the
  // candidate tag CONTACT_ID.
  const std::string student = realworld("codebase/examples/DATA/STUDENT");
  const std::string contacts = realworld("infused-dbf/spec/fixtures/foxprodb/contacts");
  const std::string pg = script_of({"--sql", student, contacts}, dir_.path());
  EXPECT_NE(pg.find("-- tag STU_ID is unique in the xBase sense"), std::string::npos) << pg;
  load("duplicates", pg, script_of({"--sql=sqlite", student, contacts}, dir_.path()));
  // The same row twice, each in a run of its own, and both must succeed.
  for (int i = 0; i < 2; ++i) {
    const BinaryRun plain =
        server_->run_script("duplicates", "INSERT INTO student (id) VALUES (1);");
    EXPECT_EQ(plain.exit_code, 0) << plain.err;
  }
  // Shows that both rows are really stored, not just that the inserts reported success.
  EXPECT_EQ(server_->query("duplicates", "SELECT count(*) FROM student WHERE id = 1"), (Rows{"2"}));
  // The first 7 must go in, so that the failure of the second can only come from the repetition.
  const BinaryRun first =
      server_->run_script("duplicates", "INSERT INTO contacts (contact_id) VALUES (7);");
  EXPECT_EQ(first.exit_code, 0) << first.err;
  const BinaryRun second =
      server_->run_script("duplicates", "INSERT INTO contacts (contact_id) VALUES (7);");
  EXPECT_NE(second.exit_code, 0);
  // The message is checked because the exit code alone would also be non-zero for a wrong column
  // name or a lost connection.
  EXPECT_NE(second.err.find("duplicate key value violates unique constraint"), std::string::npos)
      << second.err;
  // SQLite the same.
  EXPECT_EQ(sqlite_script(sqlite_file_,
                          "INSERT INTO student (id) VALUES (1);"
                          "INSERT INTO student (id) VALUES (1);")
                .exit_code,
            0);
  // Both inserts are in one script here, so the exit code does not tell which one failed; the
  // message below shows that it was the uniqueness.
  const BinaryRun lite = sqlite_script(sqlite_file_,
                                       "INSERT INTO contacts (contact_id) VALUES (7);"
                                       "INSERT INTO contacts (contact_id) VALUES (7);");
  EXPECT_NE(lite.exit_code, 0);
  EXPECT_NE(lite.err.find("UNIQUE constraint failed"), std::string::npos) << lite.err;
}

}  // namespace
}  // namespace korvide::testing

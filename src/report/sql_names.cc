/*
 * Turns names and texts read from files into pieces that can be set into a SQL script. A stored
 * name goes through script_name, which lowers, cleans and shortens it, then through NameSet::take,
 * which makes it differ from the names handed out before, and last through identifier, which
 * quotes it where the dialect needs that. This order matters: the first two work on the bare name,
 * and a quoted one would spoil both the length count and the comparison. Values go through literal
 * and remarks through comment, each on its own. Only NameSet keeps state between calls; the rest
 * depends on its arguments alone.
 */
#include "report/sql_names.h"

#include <algorithm>
#include <string>

#include "base/packed_texts.h"

namespace korvide::report::sql {
namespace {

// PostgreSQL's key words other than the unreserved ones (the reserved, and
// those that may not be a function, type or column name in some place),
// and the few later servers added: a column that is one of them is quoted
// wherever it stands.
constexpr std::string_view kPostgreSqlWordTexts[] = {"all",
                                                     "analyse",
                                                     "analyze",
                                                     "and",
                                                     "any",
                                                     "array",
                                                     "as",
                                                     "asc",
                                                     "asymmetric",
                                                     "authorization",
                                                     "between",
                                                     "bigint",
                                                     "binary",
                                                     "bit",
                                                     "boolean",
                                                     "both",
                                                     "case",
                                                     "cast",
                                                     "char",
                                                     "character",
                                                     "check",
                                                     "coalesce",
                                                     "collate",
                                                     "collation",
                                                     "column",
                                                     "concurrently",
                                                     "constraint",
                                                     "create",
                                                     "cross",
                                                     "current_catalog",
                                                     "current_date",
                                                     "current_role",
                                                     "current_schema",
                                                     "current_time",
                                                     "current_timestamp",
                                                     "current_user",
                                                     "dec",
                                                     "decimal",
                                                     "default",
                                                     "deferrable",
                                                     "desc",
                                                     "distinct",
                                                     "do",
                                                     "else",
                                                     "end",
                                                     "except",
                                                     "exists",
                                                     "extract",
                                                     "false",
                                                     "fetch",
                                                     "float",
                                                     "for",
                                                     "foreign",
                                                     "freeze",
                                                     "from",
                                                     "full",
                                                     "grant",
                                                     "greatest",
                                                     "group",
                                                     "grouping",
                                                     "having",
                                                     "ilike",
                                                     "in",
                                                     "initially",
                                                     "inner",
                                                     "inout",
                                                     "int",
                                                     "integer",
                                                     "intersect",
                                                     "interval",
                                                     "into",
                                                     "is",
                                                     "isnull",
                                                     "join",
                                                     "json",
                                                     "json_array",
                                                     "json_arrayagg",
                                                     "json_object",
                                                     "json_objectagg",
                                                     "lateral",
                                                     "leading",
                                                     "least",
                                                     "left",
                                                     "like",
                                                     "limit",
                                                     "localtime",
                                                     "localtimestamp",
                                                     "national",
                                                     "natural",
                                                     "nchar",
                                                     "none",
                                                     "normalize",
                                                     "not",
                                                     "notnull",
                                                     "null",
                                                     "nullif",
                                                     "numeric",
                                                     "offset",
                                                     "on",
                                                     "only",
                                                     "or",
                                                     "order",
                                                     "out",
                                                     "outer",
                                                     "overlaps",
                                                     "overlay",
                                                     "placing",
                                                     "position",
                                                     "precision",
                                                     "primary",
                                                     "real",
                                                     "references",
                                                     "returning",
                                                     "right",
                                                     "row",
                                                     "select",
                                                     "session_user",
                                                     "setof",
                                                     "similar",
                                                     "smallint",
                                                     "some",
                                                     "substring",
                                                     "symmetric",
                                                     "system_user",
                                                     "table",
                                                     "tablesample",
                                                     "then",
                                                     "time",
                                                     "timestamp",
                                                     "to",
                                                     "trailing",
                                                     "treat",
                                                     "trim",
                                                     "true",
                                                     "union",
                                                     "unique",
                                                     "user",
                                                     "using",
                                                     "values",
                                                     "varchar",
                                                     "variadic",
                                                     "verbose",
                                                     "when",
                                                     "where",
                                                     "window",
                                                     "with",
                                                     "xmlattributes",
                                                     "xmlconcat",
                                                     "xmlelement",
                                                     "xmlexists",
                                                     "xmlforest",
                                                     "xmlnamespaces",
                                                     "xmlparse",
                                                     "xmlpi",
                                                     "xmlroot",
                                                     "xmlserialize",
                                                     "xmltable"};

// SQLite's key words, every one of them: SQLite takes some of them as
// names in some places only, and a quoted name is never wrong.
constexpr std::string_view kSqliteWordTexts[] = {"abort",
                                                 "action",
                                                 "add",
                                                 "after",
                                                 "all",
                                                 "alter",
                                                 "always",
                                                 "analyze",
                                                 "and",
                                                 "as",
                                                 "asc",
                                                 "attach",
                                                 "autoincrement",
                                                 "before",
                                                 "begin",
                                                 "between",
                                                 "by",
                                                 "cascade",
                                                 "case",
                                                 "cast",
                                                 "check",
                                                 "collate",
                                                 "column",
                                                 "commit",
                                                 "conflict",
                                                 "constraint",
                                                 "create",
                                                 "cross",
                                                 "current",
                                                 "current_date",
                                                 "current_time",
                                                 "current_timestamp",
                                                 "database",
                                                 "default",
                                                 "deferrable",
                                                 "deferred",
                                                 "delete",
                                                 "desc",
                                                 "detach",
                                                 "distinct",
                                                 "do",
                                                 "drop",
                                                 "each",
                                                 "else",
                                                 "end",
                                                 "escape",
                                                 "except",
                                                 "exclude",
                                                 "exclusive",
                                                 "exists",
                                                 "explain",
                                                 "fail",
                                                 "filter",
                                                 "first",
                                                 "following",
                                                 "for",
                                                 "foreign",
                                                 "from",
                                                 "full",
                                                 "generated",
                                                 "glob",
                                                 "group",
                                                 "groups",
                                                 "having",
                                                 "if",
                                                 "ignore",
                                                 "immediate",
                                                 "in",
                                                 "index",
                                                 "indexed",
                                                 "initially",
                                                 "inner",
                                                 "insert",
                                                 "instead",
                                                 "intersect",
                                                 "into",
                                                 "is",
                                                 "isnull",
                                                 "join",
                                                 "key",
                                                 "last",
                                                 "left",
                                                 "like",
                                                 "limit",
                                                 "match",
                                                 "materialized",
                                                 "natural",
                                                 "no",
                                                 "not",
                                                 "nothing",
                                                 "notnull",
                                                 "null",
                                                 "nulls",
                                                 "of",
                                                 "offset",
                                                 "on",
                                                 "or",
                                                 "order",
                                                 "others",
                                                 "outer",
                                                 "over",
                                                 "partition",
                                                 "plan",
                                                 "pragma",
                                                 "preceding",
                                                 "primary",
                                                 "query",
                                                 "raise",
                                                 "range",
                                                 "recursive",
                                                 "references",
                                                 "regexp",
                                                 "reindex",
                                                 "release",
                                                 "rename",
                                                 "replace",
                                                 "restrict",
                                                 "returning",
                                                 "right",
                                                 "rollback",
                                                 "row",
                                                 "rows",
                                                 "savepoint",
                                                 "select",
                                                 "set",
                                                 "table",
                                                 "temp",
                                                 "temporary",
                                                 "then",
                                                 "ties",
                                                 "to",
                                                 "transaction",
                                                 "trigger",
                                                 "unbounded",
                                                 "union",
                                                 "unique",
                                                 "update",
                                                 "using",
                                                 "vacuum",
                                                 "values",
                                                 "view",
                                                 "virtual",
                                                 "when",
                                                 "where",
                                                 "window",
                                                 "with",
                                                 "without"};

// Packed: the tables need no relocation when the program starts.
constexpr auto kPostgreSqlWords = base::pack_texts<17>(kPostgreSqlWordTexts);
// The 17 is the length of current_timestamp, the longest word in both tables. A longer word needs
// a larger number in both pack_texts calls and in the PackedText type that is_key_word compares
// with, as the three have to agree.
constexpr auto kSqliteWords = base::pack_texts<17>(kSqliteWordTexts);

// Compares bytes exactly, and the tables are in lower case, so "ORDER" would not be found here.
// That does no harm because identifier asks is_plain first, and a name with a capital is quoted
// before this question comes up. The answer depends on the dialect: "index" is a key word in the
// SQLite table only, "user" in the PostgreSQL table only.
bool is_key_word(std::string_view name, Dialect dialect) {
  // The whole word has to match, not a part of it: "order" is found, while "orders" and "order_2"
  // are not and may stand unquoted. The lambda serves both tables because both are packed to the
  // same width.
  const auto is_name = [name](const base::PackedText<17>& word) { return word.view() == name; };
  if (dialect == Dialect::PostgreSql) {
    // The search goes from the first word to the last and does not rely on the alphabetical order,
    // so a word added out of place is still found.
    return std::any_of(kPostgreSqlWords.begin(), kPostgreSqlWords.end(), is_name);
  }
  // Whatever is not PostgreSql ends up here. A third value of Dialect would be checked against
  // SQLite's words without any complaint, so it needs a branch of its own above.
  return std::any_of(kSqliteWords.begin(), kSqliteWords.end(), is_name);
}

// Tells whether a name can stand without quotes, key words aside. Capitals make the answer false
// on purpose: PostgreSQL folds an unquoted name to lower case, so a name such as "Total" would
// lose its capital if it were not quoted. A space, a hyphen, a dollar sign or a letter outside a
// to z has the same effect, and the only price is a pair of quotes.
bool is_plain(std::string_view name) {
  // Has to come before front(), which is undefined on an empty view. The empty name counts as not
  // plain, so identifier gives it back as a bare pair of double quotes.
  if (name.empty()) return false;
  // Bytes of multi-byte UTF-8 characters fail these ranges whether char is signed or not: they are
  // either negative or above 'z'. No cast is needed here, unlike in is_control.
  const auto lower_or_underscore = [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; };
  // The first character has a narrower rule than the rest, since a digit may not open an unquoted
  // identifier: "2nd_name" stops here, while "name2" goes on to the check below.
  if (!lower_or_underscore(name.front())) return false;
  // Looks at the first character a second time, which changes nothing, as whatever passed above
  // passes here too. Digits are let in from this point on.
  return std::all_of(name.begin(), name.end(),
                     [&](char c) { return lower_or_underscore(c) || (c >= '0' && c <= '9'); });
}

// Takes an unsigned char because the test is by size. Where char is signed, a byte such as 0xC3
// would be negative, thus below 0x20, and each accented letter would be taken for a control byte;
// callers cast before they call. Tab, CR, LF and the zero byte count as control bytes, while bytes
// from 0x80 up do not, so UTF-8 text passes whole.
bool is_control(unsigned char byte) { return byte < 0x20 || byte == 0x7F; }

// Only A to Z: a name with other letters is quoted anyway, and keeps them.
char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// Counts bytes, not characters, because the limit it serves is one of bytes. A text that fits
// comes back unchanged, and a limit of 0 gives an empty text. The boundary kept is that of a code
// point: a letter followed by a separate combining accent can still lose the accent.
std::string cut_name(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // The byte at `end` is the first one to be dropped, and it exists because the text is longer
  // than the limit. While it is a continuation byte (10xxxxxx in binary), the cut would fall
  // inside a character, so it moves back to that character's lead byte. Example: "aé" is 61 C3 A9;
  // with a limit of 2, `end` points at A9, steps back to C3 at 1, and "a" is left. The test for 0
  // stops the walk on text that has nothing but continuation bytes.
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  // Only ever shortens, since `end` starts at the limit, which is below the size, and never grows.
  text.resize(end);
  return text;
}

// Different stored names can come out alike: "Total" and "TOTAL" both give "total", and so can two
// long names that differ only past the limit. Uniqueness is left to NameSet::take. Spaces, quotes
// and punctuation stay in the name, for identifier to quote later, and an empty name stays empty.
std::string script_name(std::string_view stored, std::size_t limit) {
  std::string bytes(stored);
  // Each byte is replaced by exactly one byte, so the length does not change and the UTF-8
  // sequences remain intact for the cut that follows. Example: "Cust", a tab and "No" become
  // "cust_no".
  for (char& c : bytes) c = is_control(static_cast<unsigned char>(c)) ? '_' : lower_ascii(c);
  return cut_name(std::move(bytes), limit);
}

// Neither lowers nor shortens the name; it expects one that is already final. Since the result
// depends on the dialect, it should be made anew for each script and not kept as the name itself:
// "index" stays bare for PostgreSQL and gets quotes for SQLite.
std::string identifier(std::string_view name, Dialect dialect) {
  // Both conditions are needed: "order" has a plain form but is a key word, and "unit price" is no
  // key word but has a space. Either one leads to the quoted form below.
  if (is_plain(name) && !is_key_word(name, dialect)) return std::string(name);
  std::string quoted = "\"";
  for (const char c : name) {
    // Puts an extra quote in front of the one copied next, so a"b becomes "a""b". A single one
    // would end the identifier in the middle of the name, and the rest would be read as SQL. The
    // added quotes are not part of the name and do not count towards the length the database
    // allows.
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

// O'Neil becomes 'O''Neil', and an empty text becomes '', an empty string and not NULL. Other
// bytes are copied as they are, so a line break in the text also breaks the line of the statement.
// A backslash is copied singly, which fits SQLite, and PostgreSQL while
// standard_conforming_strings is on, as it is by default.
std::string literal(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') quoted += '\'';
    quoted += c;
  }
  return quoted + "'";
}

std::string comment(std::string_view text) {
  std::string line = "-- ";
  for (const char c : text) line += is_control(static_cast<unsigned char>(c)) ? '?' : c;
  return line + "\n";
}

// The result depends on the order of calls: the first to ask for a name gets it bare, later ones
// get a number. Asking twice for the same thing gives two names, so a caller has to keep the
// result and not call again. The comparison is by exact bytes, which is why `wanted` should be
// lowered already. It should also be within the limit already, because a name that is free at once
// is not cut.
std::string NameSet::take(const std::string& wanted) {
  std::string name = wanted;
  // Tries numbers until one is free, as a numbered name may be taken too: if "a" and "a_2" were
  // both asked for as such, the next "a" becomes "a_3". Counting starts again at 2 on every call,
  // and the set remembers no last number.
  for (int number = 2; taken_.count(name) != 0; ++number) {
    const std::string suffix = "_" + std::to_string(number);
    // Builds on `wanted` and not on the last try, so numbers do not pile up as in "a_2_3". A
    // 63-byte name is cut to 61 bytes for "_2" and to 60 for "_10", or a little further when a
    // character lies across the cut. The cut can bring it to a name that came from another long
    // one, which the loop condition then checks again. The suffix is at most 11 bytes, so the
    // subtraction cannot wrap.
    name = cut_name(wanted, kNameBytes - suffix.size()) + suffix;
  }
  // Records the name as handed out, suffix included, so a later request for "a_2" itself gets
  // "a_2_2". Names are never given back: each stays taken for as long as the set lives.
  taken_.insert(name);
  return name;
}

}  // namespace korvide::report::sql

// The words of a schema script that come from files: names made into SQL
// identifiers of one dialect, texts into SQL string literals, and any text
// into a comment line that nothing in it can end early. Nothing from a
// table or index file reaches a script except through these.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

namespace korvide::report::sql {

enum class Dialect { PostgreSql, Sqlite };

// The longest identifier PostgreSQL keeps whole; it cuts longer ones, so
// two long names could meet after the cut. Names are held to it in both
// dialects, so that the two scripts name the same things.
inline constexpr std::size_t kNameBytes = 63;

// A name (UTF-8) as the script's name: the letters A to Z lowered, control
// bytes as '_', cut to `limit` bytes at a character boundary.
std::string script_name(std::string_view stored, std::size_t limit = kNameBytes);

// The longest start of the UTF-8 `text` of at most `limit` bytes that ends
// at a character boundary.
std::string cut_name(std::string text, std::size_t limit);

// The name as it stands in a statement: as it is when it is a plain
// identifier (a lower-case letter or '_', then letters, digits and '_')
// that is no key word of the dialect, else between double quotes with each
// double quote doubled.
std::string identifier(std::string_view name, Dialect dialect);

// The text as a string literal: between single quotes, each one doubled.
std::string literal(std::string_view text);

// "-- " and the text, with every byte that could end the line (CR, LF and
// the other control bytes) written as '?', and a line end.
std::string comment(std::string_view text);

// Hands out names of one kind (the tables of a script, the columns of a
// table, the indexes of a script): a name already handed out comes back
// with "_2", "_3", ... and the base cut so that the whole stays within
// kNameBytes.
class NameSet {
 public:
  // The name to use for `wanted` (already a script_name).
  std::string take(const std::string& wanted);

 private:
  std::set<std::string> taken_;
};

}  // namespace korvide::report::sql

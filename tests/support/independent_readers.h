// Independent readers of the formats, from other ecosystems, for checking
// what this program reads: Debian's XBase::Index and XBase
// (libdbd-xbase-perl) for index tags and tables, python3-dbfread for tables.
// Tests that use them skip when they are not installed.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvide::testing {

bool xbase_index_installed();
bool dbfread_installed();

// What XBase::Index reads of one index file, by tag name (NTX files: one
// entry under the empty name): "key\tFOR\tunique\tdescending", the flags as
// 0 or 1. It keeps no key, FOR condition or descending flag for NTX files,
// which show as empty and 0. Throws std::runtime_error when the reader fails.
std::map<std::string, std::string> xbase_index_tags(const std::string& path);

// The same reader on an NDX or MDX file. NDX: one entry under the empty
// name, "key\tkey type word\tunique", the key up to its first blank or NUL
// as that reader cuts it. MDX: by tag name, "\tkey type letter\tunique"
// (it reads no key or FOR text of an MDX tag). unique is 0 or 1. Throws
// std::runtime_error when the reader fails.
std::map<std::string, std::string> xbase_dbase_index_tags(const std::string& path);

// One field descriptor as a reader reads it: the name as the reader gives
// it (its letter case, any blanks), the type letter, its length and decimal
// count (a reader may take the decimal byte of a wide character field as
// the high byte of its length).
struct ReadField {
  std::string name;
  std::string type;
  long length = 0;
  long decimals = 0;
};

// What a reader reads of a table's header and descriptors.
struct ReadStructure {
  long records_in_header = 0;
  long header_size = 0;
  long record_size = 0;
  std::optional<std::string> last_update;  // ISO date; none when not a date
  std::vector<ReadField> fields;
};

// One reader's answer on one table: the structure, or the reader's reason
// for refusing the table (the last line of its complaint).
struct TableReading {
  std::string reader;  // "python3-dbfread" or "libdbd-xbase-perl"
  std::optional<ReadStructure> structure;
  std::string refusal;
};

// The table readers installed here, in that order.
std::vector<std::string> installed_table_readers();

// What `reader` (one of installed_table_readers()) reads of the table at
// `path`; memo files are not looked at.
TableReading read_table(const std::string& reader, const std::string& path);

}  // namespace korvide::testing

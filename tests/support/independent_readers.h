// Independent readers of the formats, from other ecosystems, for checking
// what this program reads: Debian's XBase::Index (libdbd-xbase-perl) for
// index tags, python3-dbfread for table headers and fields. Tests that use
// them skip when they are not installed.
#pragma once

#include <map>
#include <string>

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

// What dbfread reads of one table: the stored record count, the header and
// record lengths and the date of the last update (ISO, or None), then one
// line per field "NAME TYPE LENGTH DECIMALS", name in upper case. Throws std::runtime_error when
// the reader fails.
std::string dbfread_structure(const std::string& path);

}  // namespace korvide::testing

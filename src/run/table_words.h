// How command words name tables. Names here are long, hold periods and
// blanks, and paths begin with "/", which on DOS began an option; these rules
// tell the two apart by what exists, and keep a name's periods where the
// file has them.
#pragma once

#include <string>

#include "platform/file_system.h"

namespace korvide::run {

// True when a word beginning with "/" names a table rather than an option:
// the part before its next "/" is an existing directory ("/srv/data/CUST"),
// or the word, or the word followed by ".DBF", is an existing regular file.
bool names_table_path(const std::string& word, platform::FileSystem& files);

// The table name for a command word: the word without a final ".DBF" (any
// case); else the whole word when it followed by ".DBF" names an existing
// file ("sales.2024"); else the word cut at the last period of its file-name
// part ("CUST.X" gives "CUST").
// `found`, when given, is set when the test found the table file itself
// (the word followed by ".DBF"), so that it need not be asked again.
std::string table_name(const std::string& word, platform::FileSystem& files, bool* found = nullptr);

// The table file's extension for a command word: ".DBC" for a word that
// ends in it (any case), a database container named as the table it is;
// else ".DBF".
std::string table_extension(const std::string& word);

// True when a normal file of exactly this name exists. "*" and "?" are
// characters of the name: no table word is a wildcard pattern (the shell
// expands those it is given), so a word the shell passed on unexpanded
// names no table unless a file bears that very name.
bool table_file_exists(platform::FileSystem& files, const std::string& name);

// The name without its extension: cut at the last period of the file-name
// part (after the last "\" or "/"), if it has one.
std::string cut_table_name(const std::string& name);

}  // namespace korvide::run

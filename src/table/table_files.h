// The files a table is made of, worked out once per table: the table file,
// the driver the index search chose, the memo file, the structural index and
// the index files the search attaches. What opens the table and what must
// never be written over while it is listed both read this one plan.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "table/names.h"

namespace korvide::table {

// The table file's extension, which a table name may be given with.
inline constexpr std::string_view kTableExtension = ".DBF";

// The table file of a table name: a period in the name belongs to the name,
// so the extension (".DBF", or ".DBC" for a container named with it) is
// added whatever the name holds.
std::string table_file_name(std::string_view table_name,
                            std::string_view extension = kTableExtension);

struct TableFiles {
  std::string table;                    // the table file, as table_file_name gives it
  std::string driver;                   // the driver of the index kind the search found
  std::string memo;                     // the memo file its header calls for; empty when none
  std::vector<std::string> structural;  // the table's own index files the open attaches
  // Of those, the one of the kind the search found, attached by name once
  // more after the open; empty when that kind has none.
  std::string by_name;
  std::vector<std::string> attach;  // the files the search found, in the order attached

  // Every file above, the table first; names of files that are not there
  // may be among them.
  std::vector<std::string> names() const;
};

// Fills in the files the table's header names (the memo file), read from
// the table as the open reads it; nothing when the table cannot be opened
// or read. The open finds them itself; this is for a table not open.
void read_header_files(TableFiles& plan, platform::FileSystem& files);

// The extensions (upper case, with the period) of every file a table may be
// made of: the table's, the memo files', the index formats'.
std::vector<std::string> table_family_extensions();

}  // namespace korvide::table

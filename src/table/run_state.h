// The run state: the values the procedures of one run share (the words of
// the command line, the table's records, the page counters, the forms asked
// for). It lives with the table layer because it carries the table layer's
// records, and the table, report and run code all read it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "table/field_row.h"

namespace korvide::table {

struct RunState {
  // Texts and lists start with no value, which is not the same as empty:
  // "/o" alone leaves CLISTFILE holding an empty text.
  std::optional<std::string> CDBFFILE;
  std::optional<std::string> CLISTFILE;
  std::optional<std::string> CINDXSPEC;
  std::optional<std::vector<platform::DirEntry>> ADBFINFO;
  std::optional<std::vector<FieldRow>> ASTRUCTURE;
  // The counters are set by the report before their first use.
  long NLINE = 0;
  long NORDERS = 0;
  long NPAGE = 0;
  long NROWS = 0;
  long NSTART = 0;
  bool LTWO_COLS = false;
  // /u: the listing in its text form (UTF-8, LF line ends) wherever it goes.
  bool LTEXT_FORM = false;
  // --cp437: standard output gets the design's code page 437 bytes with
  // CR LF, whatever the locale. Of it and /u the last one given counts.
  bool LCP437 = false;
  // /j or --json: each table as one line of JSON instead of the listing.
  bool LJSON = false;
  // --diff or /d: the two tables (or directories) named are compared, the
  // first as the old structure, the second as the new.
  bool LDIFF = false;
  // --sql[=DIALECT]: the structure as a schema script, "postgresql" or
  // "sqlite"; no value without the option.
  std::optional<std::string> CSQL;
  // --encoding=NAME or /eNAME: the code page the table's names are read by
  // in the UTF-8 forms, over a .cpg file and the header's mark.
  std::optional<std::string> CENCODING;
  // -r, /r or --recursive: a word naming a folder stands for every table in
  // it and in its folders below; nothing is written inside them.
  bool LRECURSIVE = false;
  // --check: the records are read too, and a table with a warning makes the
  // exit code 5.
  bool LCHECK = false;
  // The table file's extension: ".DBF", or ".DBC" for a database container
  // named with it.
  std::string CDBFEXT = ".DBF";
};

}  // namespace korvide::table

// The structure of the open table as data: one JSON object on one line, for
// version control, checks in scripts and inventories of a data directory.
// It tells what the listing tells (the same fields and orders) and what the
// listing leaves out: the header's own figures, each order's FOR condition,
// unique and descending flags, and the files everything was read from.
#pragma once

#include <optional>
#include <string>

#include "base/source_line.h"
#include "report/list_dbf.h"

namespace korvide::report {

// The document's version: it grows by new members, and changes this only
// when a member changes its meaning.
inline constexpr int kDocumentVersion = 1;

// The document of the open table, UTF-8, without a line end. Reads the
// table file's entry into ADBFINFO and its fields into ASTRUCTURE, as the
// listing does.
std::string STRUCTURE_DOCUMENT(Report& r,
                               base::SourceLine called_from = base::SourceLine::current());

// A table of the run that could not be listed.
struct TableFailure {
  std::string file;                      // the table file: as found, else as the run names it
  std::optional<std::string> subsystem;  // of the failure report, when one ended it
  std::optional<int> code;
  std::string message;                // the design's text ("Error DBFCDX/1012  ...")
  std::optional<std::string> reason;  // the reader's own words, where it has them
  std::optional<int> dos_error;
  int exit_code = 1;  // what the table gives the run
};

// The line that stands for such a table among the documents, of their shape
// (no table, no fields, no orders) with an "error" member, and a line end.
std::string FAILURE_DOCUMENT(const TableFailure& failure);

// The document and a line end, written through the print device as they
// are (JSON Lines: one table, one line).
void LIST_JSON(Report& r, base::SourceLine called_from = base::SourceLine::current());

}  // namespace korvide::report

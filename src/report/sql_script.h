// The structure of the open table as part of a schema script, and the
// same translation of its orders for the structure document.
#pragma once

#include <string>
#include <vector>

#include "base/source_line.h"
#include "report/json_document.h"
#include "report/list_dbf.h"
#include "report/sql_schema.h"
#include "report/table_facts.h"

namespace korvide::report {

// The open table as the schema translation sees it. `where` is the line the
// call trace names for the table procedures called here.
sql::Table SQL_TABLE(Report& r, const TableFacts& facts,
                     base::SourceLine where = base::SourceLine::current());

// The script's part for the open table, written through the print device;
// `schema` holds the names the script has used so far.
void LIST_SQL(Report& r, sql::Schema& schema,
              base::SourceLine called_from = base::SourceLine::current());

// The comment line that stands for a table that could not be listed.
std::string FAILURE_COMMENT(const TableFailure& failure);

// The first line of a script, a comment naming the program (with its
// version) and the dialect.
std::string sql_script_start(const std::string& version, sql::Dialect dialect);

}  // namespace korvide::report

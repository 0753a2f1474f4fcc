// Opening the table named on the command line with the driver that its
// index files call for, and attaching those index files.
#pragma once

#include "failure/failure_report.h"
#include "platform/file_system.h"
#include "table/run_state.h"
#include "table/table_files.h"
#include "table/work_area.h"

namespace korvide::table {

// Opens the table named by CDBFFILE and attaches the index files found by
// CINDXSPEC; false when the table is held by another program.
bool OPENFILE(RunState& state, WorkArea& table, platform::FileSystem& files,
              failure::FailureReport& report,
              base::SourceLine called_from = base::SourceLine::current());

// The plan of the files of the table named by CDBFFILE, as OPENFILE opens
// it: the table file, the driver the index search chose, the structural
// index and the index files the search finds (the memo file is known once
// the table is read; read_header_files reads it). Completes CINDXSPEC as OPENFILE
// does; opens nothing and asks nothing.
TableFiles plan_table_files(RunState& state, platform::FileSystem& files);

}  // namespace korvide::table

// Opening the table named on the command line with the driver that its
// index files call for, and attaching those index files.
#pragma once

#include <string>
#include <vector>

#include "failure/failure_report.h"
#include "platform/file_system.h"
#include "table/run_state.h"
#include "table/work_area.h"

namespace korvide::table {

// Opens the table named by CDBFFILE and attaches the index files found by
// CINDXSPEC; false when the table is held by another program.
bool OPENFILE(RunState& state, WorkArea& table, platform::FileSystem& files,
              failure::FailureReport& report,
              base::SourceLine called_from = base::SourceLine::current());

// The files OPENFILE opens for the table named by CDBFFILE, found the same
// way but without opening the table as a work area or asking anything: the
// table, the memo file its header calls for, the structural index and the
// index files the search finds. Names of files that are not there may be
// among them.
std::vector<std::string> table_inputs(RunState state, platform::FileSystem& files);

}  // namespace korvide::table

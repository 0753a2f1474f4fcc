// Opening the table named on the command line with the driver that its
// index files call for, and attaching those index files.
#pragma once

#include "base/failure_report.h"
#include "platform/file_system.h"
#include "table/run_state.h"
#include "table/work_area.h"

namespace korvide::table {

// Opens the table named by CDBFFILE and attaches the index files found by
// CINDXSPEC; false when the table is held by another program.
bool OPENFILE(RunState& state, WorkArea& table, platform::FileSystem& files,
              base::FailureReport& report,
              base::SourceLine called_from = base::SourceLine::current());

}  // namespace korvide::table

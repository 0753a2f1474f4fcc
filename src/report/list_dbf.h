// The structure listing of the open table, drawn page by page through the
// print device.
#pragma once

#include "output/print_device.h"
#include "platform/file_system.h"
#include "table/run_state.h"
#include "table/work_area.h"

namespace korvide::report {

// What the report procedures share while a listing is drawn.
struct Report {
  table::RunState& state;
  table::WorkArea& table;
  output::PrintDevice& out;
  platform::FileSystem& files;
};

void LIST_DBF(Report& r);

}  // namespace korvide::report

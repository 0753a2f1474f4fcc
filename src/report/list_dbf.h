// The structure listing of the open table, drawn page by page through the
// print device.
#pragma once

#include <optional>

#include "failure/failure_report.h"
#include "output/print_device.h"
#include "platform/file_system.h"
#include "report/name_column.h"
#include "report/table_facts.h"
#include "table/run_state.h"
#include "table/work_area.h"

namespace korvide::report {

// What the report procedures share while a listing is drawn.
struct Report {
  table::RunState& state;
  table::WorkArea& table;
  output::PrintDevice& out;
  platform::FileSystem& files;
  // When given, the report's procedures appear in the call trace of a
  // failure raised while they draw (a failed write to the list file).
  failure::FailureReport* failures = nullptr;
  // Gathered by the run once the table is open; when not given, the report
  // gathers them itself.
  const TableFacts* facts = nullptr;
  // The name cell of the fields being listed, measured once when LIST_DBF
  // has them: every page's heading and rows ask for it, and measuring
  // thousands of names for each of them was most of a wide table's cost.
  std::optional<NameColumn> names = std::nullopt;
};

// The name cell of the fields in ASTRUCTURE: the one LIST_DBF measured, else
// measured now.
NameColumn listed_name_column(const Report& r);

void LIST_DBF(Report& r, base::SourceLine called_from = base::SourceLine::current());

}  // namespace korvide::report

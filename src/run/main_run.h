// MAIN: the whole order of one run, from the argument words to the listing,
// and the things the run owns from its start to its end.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "failure/failure_report.h"
#include "output/print_device.h"
#include "platform/platform.h"
#include "report/table_warnings.h"
#include "run/input_identities.h"
#include "table/run_state.h"
#include "table/work_area.h"

namespace korvide::run {

// Everything one run owns. Its end (the destructor) closes the list file and
// the table without writing anything more.
struct Run {
  explicit Run(platform::Platform& platform)
      : platform(platform), report(platform), device(platform, report) {}

  // The first table that fails sets the run's exit code; later ones do not.
  void note_failure(int code) {
    if (exit_code == 0) exit_code = code;
  }
  // A table listed with a warning: with --check the run's code is 5 when
  // no table failed.
  void note_warnings(const report::TableWarnings& warnings) {
    if (!warnings.empty()) warned = true;
  }

  platform::Platform& platform;
  failure::FailureReport report;
  table::RunState state;                 // the table being listed
  std::optional<table::WorkArea> table;  // made afresh for each table
  output::PrintDevice device;
  int exit_code = 0;
  bool warned = false;
};

// The run sequence for the argument words ("//" words already dropped): the
// options, then every table in the order given. Ends by returning (the exit
// code is run.exit_code) or through RunEnded.
void MAIN(Run& run, const std::vector<std::string>& words);

// Shared by the runs that are not listings.
// An empty line, the message with the name of run.state's table (and `after`),
// an empty line.
void table_error(Run& run, const std::string& text, const std::string& after = {});
// The files the tables named by `tables` read, added to `inputs` once in a run.
void find_inputs(InputIdentities& inputs, const table::RunState& options,
                 const std::vector<std::string>& tables, platform::FileSystem& files);

}  // namespace korvide::run

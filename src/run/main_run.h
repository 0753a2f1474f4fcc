// MAIN: the whole order of one run, from the argument words to the listing,
// and the things the run owns from its start to its end.
#pragma once

#include <optional>
#include <string>

#include "output/print_device.h"
#include "platform/failure_report.h"
#include "platform/platform.h"
#include "table/run_state.h"
#include "table/work_area.h"

namespace korvide::run {

// Everything one run owns. Its end (the destructor) closes the list file and
// the table without writing anything more.
struct Run {
  explicit Run(platform::Platform& platform)
      : platform(platform),
        report(platform),
        table(platform.files, report),
        device(platform, report) {}

  platform::Platform& platform;
  platform::FailureReport report;
  table::RunState state;
  table::WorkArea table;
  output::PrintDevice device;
  bool colour_set = false;  // the terminal's own colours are due back at the end
};

// The run sequence for the first three argument words (no value: no word).
// Ends by returning (exit code 0) or through RunEnded.
void MAIN(Run& run, const std::optional<std::string>& CPARM1,
          const std::optional<std::string>& CPARM2, const std::optional<std::string>& CPARM3);

}  // namespace korvide::run

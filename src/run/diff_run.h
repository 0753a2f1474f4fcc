// The comparison run (--diff): the structures of two tables read as a
// listing reads them, each side on its own, and what differs between them
// written as a report or as JSON lines.
#pragma once

#include <string>
#include <vector>

#include "base/source_line.h"
#include "run/main_run.h"
#include "table/run_state.h"

namespace korvide::run {

// `tables`: the table words of the command line, OLD first. Anything but
// two words is a command-line error. Sets run.exit_code as diff(1) does: 0
// when the structures are alike, kDifferent when they differ; a table that
// fails gives its own code, one the failure report quit gives kArguments.
void DIFF_RUN(Run& run, const table::RunState& options, const std::vector<std::string>& tables,
              base::SourceLine called_from = base::SourceLine::current());

}  // namespace korvide::run

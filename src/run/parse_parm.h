// The command line, one argument word at a time: a word is a table name, or
// an option that sets the list file (/o), the index search specification
// (/n), the text form (/u), the JSON document (/j, --json) or the schema
// script (--sql[=DIALECT]). An option of any other letter shows the usage
// screen and ends the run.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/file_system.h"
#include "table/run_state.h"

namespace korvide::run {

// Interprets one word (no value: nothing to do): an option sets its value in
// `state`, any other word is added to `tables`. A word beginning with "/"
// that names an existing table path is a table, not an option. An unknown
// option writes its message and the usage screen and ends the run with exit
// code 2.
void PARSE_PARM(table::RunState& state, std::vector<std::string>& tables,
                platform::Console& console, platform::FileSystem& files,
                const std::optional<std::string>& CPARM);

// Forms that cannot go together (--sql with --json, --diff with --sql or
// --check) end the run as an
// unknown option does.
void CHECK_FORMS(const table::RunState& state, platform::Console& console);

// Writes the usage screen, then ends the run with the given exit code.
[[noreturn]] void SHOW_SYNTA(platform::Console& console, int exit_code);

}  // namespace korvide::run

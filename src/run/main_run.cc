#include "run/main_run.h"

#include "platform/name_match.h"
#include "report/list_dbf.h"
#include "run/check_list.h"
#include "run/console_line.h"
#include "run/exit_code.h"
#include "run/parse_parm.h"
#include "run/table_words.h"
#include "run/text_form.h"

namespace korvide::run {
namespace {

// An empty line, the message, an empty line; then the end of the run.
[[noreturn]] void table_error(Run& run, const std::string& text, int exit_code) {
  SAY_LINE(run.platform.console);
  SAY_LINE(run.platform.console, text + platform::upper_ascii(*run.state.CDBFFILE) + ".DBF");
  SAY_LINE(run.platform.console);
  END_RUN(exit_code);
}

}  // namespace

void MAIN(Run& run, const std::optional<std::string>& CPARM1,
          const std::optional<std::string>& CPARM2, const std::optional<std::string>& CPARM3) {
  // The outermost procedure: the line it is called from is in no procedure.
  platform::TraceFrame frame(run.report, "MAIN", platform::SourceLine::current());
  table::RunState& state = run.state;
  platform::Console& console = run.platform.console;

  // 1. Tables are always opened shared: the table layer has no other mode.
  // 2.
  run.colour_set = CONSOLE_COLOR(console);
  // 3.
  PARSE_PARM(state, console, run.platform.files, CPARM1);
  PARSE_PARM(state, console, run.platform.files, CPARM2);
  PARSE_PARM(state, console, run.platform.files, CPARM3);
  // 4. Options without a table are a mistake on the command line; no words
  // at all is a request for the usage screen.
  if (!state.CDBFFILE) {
    SHOW_SYNTA(console, CPARM1 || CPARM2 || CPARM3 ? exit_code::kArguments : exit_code::kDone);
  }
  // 5.
  state.CDBFFILE = table_name(*state.CDBFFILE, run.platform.files);
  // 6. An empty name given with /o is kept.
  if (!state.CLISTFILE) state.CLISTFILE = *state.CDBFFILE + ".STR";
  // 7. An old list file is kept before the table is even looked for.
  CHECK_LIST(state, run.platform.files);
  // 8.
  if (!table::FILE_EXISTS(run.platform.files, *state.CDBFFILE + ".Dbf")) {
    table_error(run, "ERROR: Unable to locate file ", exit_code::kTableNotFound);
  }
  // 9.
  if (!table::OPENFILE(state, run.table, run.platform.files, run.report)) {
    table_error(run, "ERROR: Unable to open the file ", exit_code::kTableNotOpened);
  }
  // 10.
  run.device.DEVICE_SELECT("PRINT");
  run.device.LIST_FILE_OPEN(*state.CLISTFILE);
  run.device.set_text_form(
      use_text_form(run.platform, state.LTEXT_FORM, !run.device.list_file_open()));
  // 11.
  // The report's procedures join the call trace of a failed write.
  report::Report listing{state, run.table, run.device, run.platform.files, &run.report};
  report::LIST_DBF(listing);
  run.device.hand_over();  // the end of the listing
  // 12.
  run.device.DEVICE_SELECT("SCREEN");
  // 13. Returning ends the run with exit code 0.
}

}  // namespace korvide::run

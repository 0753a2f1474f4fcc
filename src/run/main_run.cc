#include "run/main_run.h"

#include <optional>
#include <string>
#include <vector>

#include "base/name_match.h"
#include "report/json_document.h"
#include "report/list_dbf.h"
#include "run/check_list.h"
#include "run/console_line.h"
#include "run/exit_code.h"
#include "run/parse_parm.h"
#include "run/table_words.h"
#include "run/text_form.h"
#include "table/dir_ops.h"
#include "table/openfile.h"
#include "table/table_files.h"

namespace korvide::run {
namespace {

// An empty line, the message with the table's name, an empty line.
void table_error(Run& run, const std::string& text) {
  SAY_LINE(run.platform.console);
  SAY_LINE(run.platform.console,
           text + table::table_file_name(base::upper_ascii(*run.state.CDBFFILE)));
  SAY_LINE(run.platform.console);
}

// The files every table of the run opens: a list file made while one of
// them is open must be none of the others either (the tables listed before
// it, the tables still to come). Each table is planned as its open plans it
// (table_files.h): the table file, the memo file its header calls for, the
// structural index and the index files its search finds, so that a new kind
// of input file is guarded as soon as the plan knows it. A table that is not
// there has no files; one not opened yet has its memo file from its header.
// The names are found once for the whole run, before the first list file is
// made: every table's files are those of the directory as it is when the
// first listing is due.
std::vector<std::string> inputs_of_tables(const table::RunState& options,
                                          const std::vector<std::string>& tables,
                                          platform::FileSystem& files);

}  // namespace

void MAIN(Run& run, const std::vector<std::string>& words) {
  // The outermost procedure: the line it is called from is in no procedure.
  failure::TraceFrame frame(run.report, "MAIN", base::SourceLine::current());
  platform::Console& console = run.platform.console;
  platform::FileSystem& files = run.platform.files;

  // Tables are always opened shared: the table layer has no other mode.

  // Every word is an option or a table. An unknown option ends the run with
  // the usage screen before anything is touched; so do options without a
  // table, while no words at all only ask for the usage screen.
  table::RunState options;
  std::vector<std::string> tables;
  for (const std::string& word : words) PARSE_PARM(options, tables, console, files, word);
  if (tables.empty()) {
    SHOW_SYNTA(console, words.empty() ? exit_code::kDone : exit_code::kArguments);
  }

  // With /o every table goes to the one destination named, one listing after
  // another; an earlier file of that name is kept once, before the first.
  // The JSON documents go to standard output unless a list file is named.
  if (options.LJSON && !options.CLISTFILE) options.CLISTFILE = "";
  const bool one_destination = options.CLISTFILE.has_value();
  ListFileBackup backup;
  if (one_destination) {
    backup = CHECK_LIST(options, files);
  }
  bool destination_open = false;
  std::optional<std::vector<std::string>> run_inputs;  // found before the first list file

  for (const std::string& word : tables) {
    // Each table starts from the options alone, as if it were the only one.
    table::RunState& state = run.state;
    state = options;
    state.CDBFFILE = table_name(word, files);
    if (!one_destination) {
      // Its own list file beside it, an earlier one kept before the table
      // is even looked for.
      state.CLISTFILE = *state.CDBFFILE + ".STR";
      backup = CHECK_LIST(state, files);
    }

    // A table that is not there, or that another program holds, is named
    // on the console; the run goes on with the next and ends with the code
    // of the first that failed.
    if (!table::FILE_EXISTS(files, table::table_file_name(*state.CDBFFILE))) {
      table_error(run, "ERROR: Unable to locate file ");
      run.note_failure(exit_code::kTableNotFound);
      continue;
    }
    // The previous table's files are closed before this one is opened.
    run.table.emplace(files, run.report);
    if (!table::OPENFILE(state, *run.table, files, run.report)) {
      table_error(run, "ERROR: Unable to open the file ");
      run.note_failure(exit_code::kTableNotOpened);
      continue;
    }
    // Left out without a question, as the design has it, but never in
    // silence: a listing without its orders must not pass for a table
    // without indexes.
    for (const std::string& held : run.table->held_indexes()) {
      SAY_LINE(console, "NOTE: " + held + " is held by another program; its orders are not listed");
    }
    // The structure is all in the table file; what it names and is not
    // there is said, not put to the user.
    if (const std::string memo = run.table->missing_memo(); !memo.empty()) {
      SAY_LINE(console, "NOTE: " + memo +
                            ", the table's memo file, is not found; the structure is "
                            "listed without it");
    }
    if (const std::string mdx = run.table->missing_production_index(); !mdx.empty()) {
      SAY_LINE(console, "NOTE: " + mdx +
                            ", the production index the table's header names, is not "
                            "found; its orders are not listed");
    }

    // The list file is made when the first listing is due to go there, so a
    // run whose tables all fail makes none.
    run.device.DEVICE_SELECT("PRINT");
    if (!one_destination || !destination_open) {
      // A Retry of the create tries the backup again: what stood in its way
      // may be gone.
      bool first_create = true;
      const table::RunState& named = one_destination ? options : state;
      run.device.set_keep_existing([&] {
        if (!first_create) backup = CHECK_LIST(named, files);
        first_create = false;
        return backup.keep_existing;
      });
      const bool other_tables = tables.size() > 1 && !state.CLISTFILE->empty();
      if (other_tables) {
        if (!run_inputs) run_inputs = inputs_of_tables(options, tables, files);
        files.expect_inputs(*run_inputs);
      }
      run.device.LIST_FILE_OPEN(*state.CLISTFILE);
      if (other_tables) files.expect_inputs({});
      run.device.set_keep_existing({});
      if (backup.notice && run.device.list_file_open()) SAY_LINE(console, *backup.notice);
      run.device.set_form(listing_form(run.platform, state, !run.device.list_file_open()));
      destination_open = true;
    }
    run.device.start_listing();

    // The report's procedures join the call trace of a failed write.
    report::Report listing{state, *run.table, run.device, files, &run.report};
    if (state.LJSON) {
      report::LIST_JSON(listing);
    } else {
      report::LIST_DBF(listing);
    }
    run.device.hand_over();  // the end of this table's listing
    run.device.DEVICE_SELECT("SCREEN");
  }
}

namespace {

std::vector<std::string> inputs_of_tables(const table::RunState& options,
                                          const std::vector<std::string>& tables,
                                          platform::FileSystem& files) {
  std::vector<std::string> inputs;
  for (const std::string& word : tables) {
    table::RunState state = options;
    state.CDBFFILE = table_name(word, files);
    if (!table::FILE_EXISTS(files, table::table_file_name(*state.CDBFFILE))) continue;
    table::TableFiles plan = table::plan_table_files(state, files);
    table::find_memo(plan, files);
    for (std::string& name : plan.names()) inputs.push_back(std::move(name));
  }
  return inputs;
}

}  // namespace

}  // namespace korvide::run

#include "run/main_run.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/name_match.h"
#include "report/found_name.h"
#include "report/json_document.h"
#include "report/list_dbf.h"
#include "report/sql_script.h"
#include "run/console_line.h"
#include "run/diff_run.h"
#include "run/exit_code.h"
#include "run/input_identities.h"
#include "run/list_file.h"
#include "run/parse_parm.h"
#include "run/recursive_run.h"
#include "run/table_notes.h"
#include "run/table_words.h"
#include "run/text_form.h"
#include "table/dir_ops.h"
#include "table/openfile.h"
#include "table/table_files.h"

namespace korvide::run {
namespace {

// The table's file name in upper case, as the messages name it.
std::string table_file_name(const table::RunState& state) {
  return table::table_file_name(base::upper_ascii(*state.CDBFFILE),
                                base::upper_ascii(state.CDBFEXT));
}

// The table's file as the run opens it.
std::string table_file(const table::RunState& state) {
  return table::table_file_name(*state.CDBFFILE, state.CDBFEXT);
}

// What the run does with the tables that fail, in the structure documents'
// form (or as comments of the schema script): a line for each among the
// documents, or, when the documents go to a list file that no table
// reaches, on the console. A script's first line goes before everything.
class FailureLines {
 public:
  FailureLines(Run& run, ListFile& destination, bool to_list_file, std::string first_line)
      : run_(run),
        destination_(destination),
        to_list_file_(to_list_file),
        first_line_(std::move(first_line)) {}

  void add(const std::string& line) {
    all_.push_back(line);
    if (!first_line_.empty()) {
      add_now(first_line_ + line);
      first_line_.clear();
    } else {
      add_now(line);
    }
  }
  void add_now(const std::string& line) {
    if (destination_.opened()) {
      if (!destination_.write_now(line)) on_console(line);
    } else if (to_list_file_) {
      waiting_ += line;  // for the list file, if a table reaches it
    } else if (run_.platform.printer.write(line).taken != line.size()) {
      on_console(line);
    }
  }
  // The list file has just been opened: the lines of the tables before go first.
  void destination_opened() {
    waiting_ = first_line_ + waiting_;
    first_line_.clear();
    if (!waiting_.empty() && !destination_.write_now(waiting_)) on_console(waiting_);
    waiting_.clear();
  }
  // No table was listed: the list file is not made, and every line is told.
  void nothing_listed() {
    if (!to_list_file_) return;
    for (const std::string& line : all_) on_console(line);
  }

 private:
  // A console line of its own, as every console line is.
  void on_console(std::string_view lines) {
    if (lines.ends_with('\n')) lines.remove_suffix(1);
    SAY_LINE(run_.platform.console, lines);
  }

  Run& run_;
  ListFile& destination_;
  bool to_list_file_;
  std::string first_line_;
  std::string waiting_;
  std::vector<std::string> all_;
};

report::TableFailure refusal(const table::RunState& state, const std::string& text, int code) {
  return {table_file(state), std::nullopt, std::nullopt, text + table_file_name(state),
          std::nullopt,      std::nullopt, code};
}

report::TableFailure quit_failure(const table::RunState& state,
                                  const failure::FailureReport& report, int code) {
  report::TableFailure failure{table_file(state), std::nullopt, std::nullopt, "",
                               std::nullopt,      std::nullopt, code};
  if (const std::optional<failure::Failure>& quit = report.last_quit()) {
    failure.subsystem = quit->subsystem;
    failure.code = quit->subcode;
    failure.message = failure::FailureReport::message(*quit);
    failure.reason = quit->reason;
    failure.dos_error = quit->dos_error;
  }
  return failure;
}

}  // namespace

// An empty line, the message with the table's name, an empty line.
void table_error(Run& run, const std::string& text, const std::string& after) {
  SAY_LINE(run.platform.console);
  SAY_LINE(run.platform.console, text + table_file_name(run.state) + after);
  SAY_LINE(run.platform.console);
}

// The files every table of the run opens, found once, before the first
// list file is made: it must be none of them (the tables listed before it,
// the tables still to come), nor may standard output be. Each table is
// planned as its open plans it (table_files.h): the table file, the memo
// file its header calls for, the structural index and the index files its
// search finds, so that a new kind of input file is guarded as soon as the
// plan knows it. A table that is not there has no files.
void find_inputs(InputIdentities& inputs, const table::RunState& options,
                 const std::vector<std::string>& tables, platform::FileSystem& files) {
  if (inputs.known()) return;
  inputs.mark_known();
  for (const std::string& word : tables) {
    table::RunState state = options;
    state.CDBFFILE = table_name(word, files);
    state.CDBFEXT = table_extension(word);
    if (!table_file_exists(files, table_file(state))) continue;
    table::TableFiles plan = table::plan_table_files(state, files);
    table::read_header_files(plan, files);
    inputs.add_files(files, plan.names());
  }
}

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
  CHECK_FORMS(options, console);
  if (tables.empty()) {
    SHOW_SYNTA(console, words.empty() ? exit_code::kDone : exit_code::kArguments);
  }
  if (options.LDIFF) return DIFF_RUN(run, options, tables);
  // A walk over trees reads them and writes nothing inside: the listings
  // go to standard output unless a list file outside them is named.
  if (options.LRECURSIVE) {
    tables = walk_table_words(console, files, options, tables);
    if (!options.CLISTFILE) options.CLISTFILE = "";
  }

  // With /o every table goes to the one destination named, one listing after
  // another, put in place at the end when a table was listed there. The
  // JSON documents and the schema script go to standard output unless a
  // list file is named.
  const bool document = options.LJSON || options.CSQL.has_value();
  if (document && !options.CLISTFILE) options.CLISTFILE = "";
  const bool one_destination = options.CLISTFILE.has_value();
  std::set<std::string> placed;  // the list files put in place so far
  InputIdentities inputs;
  ListFile shared(run.platform, run.report, run.device, placed, document);
  // One schema script for all the tables, its names taken across them.
  std::optional<report::sql::Schema> schema;
  std::string first_line;
  if (options.CSQL) {
    const auto dialect =
        *options.CSQL == "sqlite" ? report::sql::Dialect::Sqlite : report::sql::Dialect::PostgreSql;
    schema.emplace(dialect);
    first_line = report::sql_script_start(KORVIDE_VERSION, dialect);
  }
  FailureLines failure_lines(run, shared, one_destination && !options.CLISTFILE->empty(),
                             first_line);
  const auto table_failed = [&](report::TableFailure failure) {
    // Named as the documents name the tables that were listed: as found.
    failure.file = report::found_name(files, failure.file);
    if (schema) {
      failure_lines.add(report::FAILURE_COMMENT(failure));
    } else if (options.LJSON) {
      failure_lines.add(report::FAILURE_DOCUMENT(failure));
    }
  };
  std::set<platform::FileId> listed_tables;

  for (const std::string& word : tables) {
    // Each table starts from the options alone, as if it were the only one.
    table::RunState& state = run.state;
    state = options;
    bool found = false;  // the word's lookup has just found the table file
    state.CDBFFILE = table_name(word, files, &found);
    state.CDBFEXT = table_extension(word);
    // Its own list file beside it, unless one was named for every table.
    ListFile own(run.platform, run.report, run.device, placed, document);
    ListFile& list = one_destination ? shared : own;
    if (!one_destination) state.CLISTFILE = *state.CDBFFILE + ".STR";

    // A table that is not there, or that another program holds, is named
    // on the console; the run goes on with the next and ends with the code
    // of the first that failed. Nothing is made or moved for it.
    if (!found && !table_file_exists(files, table_file(state))) {
      const bool folder = !state.LRECURSIVE && !word.empty() && files.is_directory(word);
      table_error(run, "ERROR: Unable to locate file ", folder ? folder_hint(word) : "");
      run.note_failure(exit_code::kTableNotFound);
      table_failed(refusal(state, "Unable to locate file ", exit_code::kTableNotFound));
      continue;
    }
    // A table named twice (by two spellings, two links, two patterns) is
    // listed once: a second listing would only repeat the first.
    if (tables.size() > 1 && !listed_tables.insert(files.look_at(table_file(state)).id).second) {
      SAY_LINE(console, "NOTE: " + table_file_name(state) +
                            " is a table named before in this run; it is listed once");
      continue;
    }

    try {
      // The previous table's files are closed before this one is opened.
      run.table.emplace(files, run.report);
      if (!table::OPENFILE(state, *run.table, files, run.report)) {
        table_error(run, "ERROR: Unable to open the file ");
        run.note_failure(exit_code::kTableNotOpened);
        table_failed(refusal(state, "Unable to open the file ", exit_code::kTableNotOpened));
        continue;
      }
      report::TableFacts facts = report::gather_table_facts(files, *run.table, state.CENCODING);
      if (state.LCHECK) check_records(facts, *run.table);
      write_notes(console, facts.warnings, !state.LJSON);
      run.note_warnings(facts.warnings);

      // The list file is opened when the first listing is due to go there,
      // so a run whose tables all fail makes none.
      run.device.DEVICE_SELECT("PRINT");
      if (!list.opened()) {
        list.LIST_FILE_OPEN(*state.CLISTFILE, [&]() -> const InputIdentities& {
          find_inputs(inputs, options, tables, files);
          return inputs;
        });
        failure_lines.destination_opened();
        run.device.set_form(listing_form(run.platform, state, list.to_printer()));
      }
      list.table_begins();
      run.device.start_listing();

      // The report's procedures join the call trace of a failed write.
      report::Report listing{state, *run.table, run.device, files, &run.report, &facts};
      if (schema) {
        report::LIST_SQL(listing, *schema);
      } else if (state.LJSON) {
        report::LIST_JSON(listing);
      } else {
        report::LIST_DBF(listing);
      }
      run.device.hand_over();  // the end of this table's listing
      run.device.DEVICE_SELECT("SCREEN");
      list.table_listed();
      if (!one_destination) list.commit();
    } catch (const base::RunEnded& end) {
      if (list.output_refused()) throw;
      // Quit (or no answer) ends this table's listing, not the run: what it
      // wrote is taken back, and the next table is listed.
      run.device.DEVICE_SELECT("SCREEN");
      list.table_given_up();
      run.note_failure(end.exit_code);
      table_failed(quit_failure(state, run.report, end.exit_code));
    }
  }

  if (!one_destination) return;
  if (shared.holds_listing()) {
    shared.commit();
  } else {
    shared.abandon();
    failure_lines.nothing_listed();
  }
}

}  // namespace korvide::run

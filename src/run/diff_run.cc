#include "run/diff_run.h"

#include <optional>
#include <set>
#include <string>

#include "report/json_document.h"
#include "report/structure_diff.h"
#include "report/structure_diff_json.h"
#include "report/structure_diff_text.h"
#include "run/console_line.h"
#include "run/exit_code.h"
#include "run/list_file.h"
#include "run/parse_parm.h"
#include "run/recursive_run.h"
#include "run/table_words.h"
#include "run/text_form.h"
#include "run/tree_pairs.h"
#include "table/dir_ops.h"
#include "table/openfile.h"
#include "text/utf8_text.h"

namespace korvide::run {
namespace {

// One side's structure, read as a listing of it reads it; none when the
// table fails, which is told on the console and noted in the run's code.
std::optional<report::TableShape> read_side(Run& run, const table::RunState& options,
                                            const std::string& word) {
  platform::FileSystem& files = run.platform.files;
  table::RunState& state = run.state;
  state = options;
  state.CDBFFILE = table_name(word, files);
  state.CDBFEXT = table_extension(word);
  if (!table_file_exists(files, table::table_file_name(*state.CDBFFILE, state.CDBFEXT))) {
    table_error(run, "ERROR: Unable to locate file ");
    run.note_failure(exit_code::kTableNotFound);
    return std::nullopt;
  }
  try {
    run.table.emplace(files, run.report);
    if (!table::OPENFILE(state, *run.table, files, run.report)) {
      table_error(run, "ERROR: Unable to open the file ");
      run.note_failure(exit_code::kTableNotOpened);
      return std::nullopt;
    }
    // Orders left out would be reported as removed: a side whose index file
    // another program holds is not compared at all.
    const std::vector<std::string>& held = run.table->held_indexes();
    for (const std::string& name : held) {
      SAY_LINE(run.platform.console,
               "NOTE: " + name + " is held by another program; the structures are not compared");
    }
    if (!held.empty()) {
      run.note_failure(exit_code::kTableNotOpened);
      return std::nullopt;
    }
    // So would those of an index file Default left out: it is as damaged as
    // a table that cannot be read.
    const std::vector<table::WorkArea::IndexProblem>& problems = run.table->index_problems();
    for (const table::WorkArea::IndexProblem& problem : problems) {
      SAY_LINE(run.platform.console, "NOTE: " + problem.file + " is no index that can be read (" +
                                         problem.reason + "); the structures are not compared");
    }
    if (!problems.empty()) {
      run.note_failure(exit_code::kArguments);
      return std::nullopt;
    }
    const report::TableFacts facts = report::gather_table_facts(files, *run.table, state.CENCODING);
    if (const std::optional<std::string> notice = report::container_notice(facts)) {
      SAY_LINE(run.platform.console, *notice);
    }
    report::Report reading{state, *run.table, run.device, files, &run.report, &facts};
    report::TableShape shape = report::shape_of_document(report::STRUCTURE_DOCUMENT(reading));
    run.table.reset();
    return shape;
  } catch (const base::RunEnded&) {
    // The failure report was quit (or had no answer): the table cannot be read.
    run.table.reset();
    run.note_failure(exit_code::kArguments);
    return std::nullopt;
  }
}

// Writes the report to standard output, or with /o to the file named.
// Nothing at all is written to standard output when there is nothing to
// tell; a file named is made even then, so that no earlier report stays
// in it as if it were this one.
void write_report(Run& run, const table::RunState& options, const std::vector<std::string>& tables,
                  const std::string& report) {
  const std::string setting = options.CLISTFILE.value_or("");
  if (report.empty() && setting.empty()) return;
  std::set<std::string> placed;
  ListFile list(run.platform, run.report, run.device, placed, options.LJSON);
  InputIdentities inputs;
  run.device.DEVICE_SELECT("PRINT");
  list.LIST_FILE_OPEN(setting, [&]() -> const InputIdentities& {
    find_inputs(inputs, options, tables, run.platform.files);
    return inputs;
  });
  // A file gets UTF-8; standard output gets it where it is read as UTF-8,
  // and not where --cp437 asked for a printer's bytes, which UTF-8 is not.
  const bool utf8 = options.LJSON || !list.to_printer() || options.LTEXT_FORM ||
                    (!options.LCP437 && utf8_locale(run.platform.environment));
  list.table_begins();
  run.device.WRITE_DOCUMENT(utf8 ? report : text::ascii_with_questions(report));
  run.device.hand_over();
  run.device.DEVICE_SELECT("SCREEN");
  list.table_listed();
  list.commit();
}

}  // namespace

void DIFF_RUN(Run& run, const table::RunState& options, const std::vector<std::string>& tables,
              base::SourceLine called_from) {
  failure::TraceFrame frame(run.report, "DIFF_RUN", called_from);
  platform::Console& console = run.platform.console;
  platform::FileSystem& files = run.platform.files;
  if (tables.size() != 2) {
    SAY_LINE(console, "ERROR: --diff compares two tables or two directories: OLD NEW");
    SAY_LINE(console);
    SHOW_SYNTA(console, exit_code::kArguments);
  }
  const bool trees = files.is_directory(tables[0]);
  if (trees != files.is_directory(tables[1])) {
    SAY_LINE(console, "ERROR: --diff compares two tables or two directories, not one of each");
    SAY_LINE(console);
    SHOW_SYNTA(console, exit_code::kArguments);
  }
  std::vector<TablePair> pairs;
  std::vector<std::string> every_table;  // the inputs no report may be written over
  if (trees) {
    const std::vector<std::string> old_tables =
        walk_table_words(console, files, options, {tables[0]});
    const std::vector<std::string> new_tables =
        walk_table_words(console, files, options, {tables[1]});
    pairs = pair_tables(tables[0], old_tables, tables[1], new_tables);
    every_table = old_tables;
    every_table.insert(every_table.end(), new_tables.begin(), new_tables.end());
  } else {
    pairs.push_back({"", tables[0], tables[1]});
    every_table = tables;
  }

  // A pair that fails is told on the console and the others are compared.
  std::string report;
  bool differ = false;
  for (const TablePair& pair : pairs) {
    report::PairDiff diff;
    if (!pair.new_table) {
      diff = report::table_only_in_old(pair.relative, *pair.old_table);
    } else if (!pair.old_table) {
      diff = report::table_only_in_new(pair.relative, *pair.new_table);
    } else {
      // Both sides are read, so that each failure is told.
      const std::optional<report::TableShape> old_shape = read_side(run, options, *pair.old_table);
      const std::optional<report::TableShape> new_shape = read_side(run, options, *pair.new_table);
      if (!old_shape || !new_shape) continue;
      diff = report::compare_structures(*old_shape, *new_shape);
    }
    if (diff.changes.empty()) continue;
    differ = true;
    report += options.LJSON ? report::diff_json_line(diff) : report::diff_text(diff);
  }
  if (!report.empty() && !options.LJSON) {
    report = report::diff_heading(tables[0], tables[1]) + report;
  }
  // Two tables of which one failed are no comparison: nothing is written.
  if (!trees && run.exit_code != 0) return;
  try {
    write_report(run, options, every_table, report);
  } catch (const base::RunEnded&) {
    run.note_failure(exit_code::kArguments);  // the report could not be written
    return;
  }
  if (differ) run.note_failure(exit_code::kDifferent);
}

}  // namespace korvide::run

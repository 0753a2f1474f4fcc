/*
 * Prints a table's warnings and turns a scan of its records into further ones, so check_records
 * must run before write_notes for its findings to be printed.
 */
#include "run/table_notes.h"

#include "run/console_line.h"

namespace korvide::run {

void write_notes(platform::Console& console, const report::TableWarnings& warnings, bool findings) {
  for (const report::Warning& warning : warnings.entries()) {
    if (warning.file_notice || findings) SAY_LINE(console, "NOTE: " + warning.text);
  }
}

void check_records(report::TableFacts& facts, table::WorkArea& table) {
  facts.records = table.scan_records();
  const std::optional<table::WorkArea::TableDetail> detail = table.table_detail();
  // Findings need both results; facts.records keeps the scan even without the detail.
  if (facts.records && detail)
    report::add_record_findings(facts.warnings, detail->file, *facts.records);
}

}  // namespace korvide::run

// The console lines of a table's warnings, and the record scan that
// --check adds to them.
#pragma once

#include "platform/console.h"
#include "report/table_facts.h"
#include "table/work_area.h"

namespace korvide::run {

// One NOTE line for each warning: the file notices always, the findings
// only in the forms whose output does not carry them (`findings`).
void write_notes(platform::Console& console, const report::TableWarnings& warnings, bool findings);

// Reads the open table's records and adds what they tell to the facts.
void check_records(report::TableFacts& facts, table::WorkArea& table);

}  // namespace korvide::run

// What the installed independent readers read of one real table, each
// reading put in a test's own terms, for the tests that walk the collection.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/independent_readers.h"
#include "support/real_tables.h"

namespace korvide::testing {

template <class Facts>
struct ReaderAnswers {
  // The readings to compare with the program's, by reader.
  std::vector<std::pair<std::string, Facts>> compared;
  // "; reader: reason" for each reader that refused the table.
  std::string refusals;
  bool none_read() const { return compared.empty(); }
};

// `project` turns a ReadStructure into Facts. A reading listed among the
// reader quirks is left out of `compared`; it must still differ from the
// other readers' readings, else the quirk entry has gone stale.
template <class Facts, class Project>
ReaderAnswers<Facts> reader_answers(const RealTable& table, const std::vector<std::string>& readers,
                                    Project project) {
  ReaderAnswers<Facts> answers;
  std::vector<std::pair<std::string, Facts>> quirky;
  for (const std::string& reader : readers) {
    const TableReading reading = read_table(reader, table.path.string());
    const bool quirk = reader_quirks().count({table.relative, reader}) != 0;
    if (!reading.structure) {
      answers.refusals += "; " + reader + ": " + reading.refusal;
      EXPECT_FALSE(quirk) << reader << " is listed as reading " << table.relative
                          << " its own way but refuses it";
    } else {
      (quirk ? quirky : answers.compared).emplace_back(reader, project(*reading.structure));
    }
  }
  for (const auto& [reader, odd] : quirky) {
    for (const auto& [other, facts] : answers.compared) {
      EXPECT_NE(odd, facts) << reader << " and " << other << " now read " << table.relative
                            << " alike: take it off the reader quirks";
    }
  }
  return answers;
}

// For a table on tables_not_read_yet(): true, and a failure when `ours`
// (the program's reading, none when its run was refused) agrees with every
// reader that read the table, since the entry has then gone stale. False
// for any other table.
template <class Facts>
bool expect_not_read_yet(const RealTable& table, const ReaderAnswers<Facts>& theirs,
                         const std::optional<Facts>& ours) {
  const auto entry = tables_not_read_yet().find(table.relative);
  if (entry == tables_not_read_yet().end()) return false;
  bool agrees = ours.has_value();
  for (const auto& [reader, facts] : theirs.compared) agrees = agrees && *ours == facts;
  EXPECT_FALSE(agrees) << table.relative << " is listed as not read yet (" << entry->second
                       << ") but now reads as the independent readers read it:"
                       << " take it off that list";
  return true;
}

}  // namespace korvide::testing

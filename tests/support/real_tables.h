// The real tables of the shared collection for the tests that walk all of
// them, and the one list of tables this program does not read yet.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace korvide::testing {

struct RealTable {
  std::string relative;  // below the collection, '/' between folders
  std::filesystem::path path;
};

// Every file with the extension .dbf (any letter case) below the collection,
// sorted by relative path.
std::vector<RealTable> real_tables();

// Copies the table and every file beside it of the same base name (any
// letter case) into `dir`, names kept; returns the names copied.
std::vector<std::string> copy_with_companions(const TempDir& dir,
                                              const std::filesystem::path& table);

// Whether a run's standard error holds nothing but notices of files the
// table names and that are not among `present` (its memo file, its
// production index): "NOTE: NAME, ..." lines, each starting with CR LF.
// The names are compared without regard to letter case.
bool only_notes_of_missing_files(const std::string& err, const std::vector<std::string>& present);

// Tables this program does not read yet, by relative path, each with what
// it lacks. A test that walks the collection expects these to fail, and
// fails itself when one of them reads and agrees with the independent
// readers: the change that makes it readable takes it off this list.
const std::map<std::string, std::string>& tables_not_read_yet();

// Tables one independent reader reads otherwise than the stored bytes say,
// by (relative path, reader), each with what that reader does. That reading
// is not compared with the program's; a test fails when both readers read
// the table and agree after all.
const std::map<std::pair<std::string, std::string>, std::string>& reader_quirks();

}  // namespace korvide::testing

/*
 * Finds the .dbf files of a collection, copies a table with its companion files, and checks
 * console text for notices of absent files. The slash-separated relative path built in
 * real_tables() is the key that ties a table to the two exception lists at the end. The names
 * copy_with_companions() returns suit the `present` argument of only_notes_of_missing_files(),
 * which rejects a notice about a file that was in fact copied.
 */
#include "support/real_tables.h"

#include <algorithm>
#include <cctype>

#include "support/paths.h"

namespace korvide::testing {
namespace {

namespace fs = std::filesystem;

std::string upper(std::string text) {
  // std::toupper is undefined for negative values, which a plain char above 127 can have, hence
  // the cast to unsigned char first.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

std::vector<RealTable> real_tables() {
  std::vector<RealTable> tables;
  const fs::path root = realworld("");
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && upper(entry.path().extension().string()) == ".DBF") {
      tables.push_back({fs::relative(entry.path(), root).generic_string(), entry.path()});
    }
  }
  // Directory iteration has no specified order, so sorting keeps the order of the tables the same
  // from run to run.
  std::sort(tables.begin(), tables.end(),
            [](const RealTable& a, const RealTable& b) { return a.relative < b.relative; });
  return tables;
}

std::vector<std::string> copy_with_companions(const TempDir& dir, const fs::path& table) {
  const std::string base = upper(table.stem().string());
  std::vector<std::string> copied;
  for (const auto& entry : fs::directory_iterator(table.parent_path())) {
    // The table matches its own base name too, so it is copied and returned along with its
    // companions: Orders.dbf brings ORDERS.FPT and orders.cdx.
    if (entry.is_regular_file() && upper(entry.path().stem().string()) == base) {
      const std::string name = entry.path().filename().string();
      dir.write(name, read_host_file(entry.path().string()));
      copied.push_back(name);
    }
  }
  std::sort(copied.begin(), copied.end());
  return copied;
}

bool only_notes_of_missing_files(const std::string& err, const std::vector<std::string>& present) {
  constexpr std::string_view kStart = "\r\nNOTE: ";
  std::size_t at = 0;
  while (at < err.size()) {
    if (err.compare(at, kStart.size(), kStart) != 0) return false;
    const std::size_t name_at = at + kStart.size();
    const std::size_t comma = err.find(',', name_at);
    const std::size_t end = err.find("\r\n", name_at);
    // The comma that ends the file name must come before the notice's own line end; one found in a
    // later line does not count.
    if (comma == std::string::npos || comma > end) return false;
    const std::string named = upper(err.substr(name_at, comma - name_at));
    for (const std::string& name : present)
      if (upper(name) == named) return false;
    // `at` stays on the CR LF, since that pair also opens the next notice.
    at = end == std::string::npos ? err.size() : end;
    // A single CR LF at the very end is the run ending its last line, not the start of another
    // notice. Empty text never enters the loop and passes.
    if (err.compare(at, 2, "\r\n") == 0 && at + 2 == err.size()) at += 2;
  }
  return true;
}

const std::map<std::string, std::string>& tables_not_read_yet() {
  // None: every table of the collection is read. A kind that comes with
  // tables this program cannot read yet puts them here.
  static const std::map<std::string, std::string> kTables = {};
  return kTables;
}

const std::map<std::pair<std::string, std::string>, std::string>& reader_quirks() {
  // The path in a key must match RealTable::relative exactly, letter case included, or
  // reader_answers() does not find the entry.
  static const std::map<std::pair<std::string, std::string>, std::string> kQuirks = {
      {{"javadbf/src/test/resources/bug_64_excel_dbf/wrong-exented-character-field.dbf",
        "python3-dbfread"},
       "takes a character field's decimals byte as the high byte of its width even where the "
       "record size says otherwise (FLUGHOEHE 520 in a 121-byte record)"},
      {{"javadbf/src/test/resources/fixtures/dbase_7.dbf", "libdbd-xbase-perl"},
       "reads the 68-byte level-7 header as a version-3 one: the language driver's name "
       "(DBWINWE0) becomes a field, and the 48-byte descriptors fields of no type"},
      {{"javadbf/src/test/resources/gbk.dbf", "python3-dbfread"},
       "decodes the field names by the table's code page (GBK), where the stored bytes are shown "
       "as they are"},
  };
  return kQuirks;
}

}  // namespace korvide::testing

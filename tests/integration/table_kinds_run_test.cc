// Every table kind through the built program: each real table of the shared
// folder listed end to end and read back from its list file, beside what
// each of two independent DBF readers (of other ecosystems) that reads the
// file says of it, a table neither reads named in the test's output; and record counts beyond the
// design's picture, in sparse files as long as such tables are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "integration/program_world.h"
#include "support/container_notice.h"
#include "support/dbf_builder.h"
#include "support/independent_readers.h"
#include "support/reader_answers.h"
#include "support/real_tables.h"
#include "support/table_findings.h"

namespace korvide::testing::integration {
namespace {

namespace fs = std::filesystem;

constexpr char kSide = '\xBA';

std::vector<std::string> split_rows(const std::string& listing) {
  std::vector<std::string> rows;
  std::size_t from = 0;
  for (std::size_t at; (at = listing.find("\r\n", from)) != std::string::npos; from = at + 2)
    rows.push_back(listing.substr(from, at - from));
  return rows;
}

std::string trim(const std::string& s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

std::uint64_t figure(const std::string& text) {
  std::string digits;
  for (char c : text)
    if (c != ',') digits.push_back(c);
  return std::stoull(digits);
}

// What a listing or a reader says of one table, in the listing's terms.
struct Described {
  std::uint64_t records = 0;
  std::uint64_t header_size = 0;
  std::uint64_t record_size = 0;
  // "NAME letter width[.decimals]" per field, in field order.
  std::vector<std::string> fields;
  friend bool operator==(const Described&, const Described&) = default;
};

std::ostream& operator<<(std::ostream& os, const Described& d) {
  os << d.records << " records, header " << d.header_size << ", record " << d.record_size;
  for (const std::string& f : d.fields) os << "\n  " << f;
  return os;
}

// The type names the listing shows, back to their letters.
std::optional<char> letter_of(const std::string& type_name) {
  static const std::map<std::string, char> kLetters = {
      {"Character", 'C'}, {"Date", 'D'},      {"Logical", 'L'},   {"Number", 'N'},
      {"Memo", 'M'},      {"NIL", 'F'},       {"Integer", 'I'},   {"Double", 'B'},
      {"Binary", 'B'},    {"Currency", 'Y'},  {"DateTime", 'T'},  {"General", 'G'},
      {"Picture", 'P'},   {"Varchar", 'V'},   {"Varbinary", 'Q'}, {"Blob", 'W'},
      {"NullFlags", '0'}, {"Timestamp", '@'}, {"Autoinc", '+'}};
  auto found = kLetters.find(type_name);
  if (found == kLetters.end()) return std::nullopt;
  return found->second;
}

// One field cell group at `offset` (0 left, 40 right) of a field row, or no
// value when that half holds no field. A long name widens its cell by
// `shift` columns and moves the cells after it as far.
std::optional<std::pair<long, std::string>> field_at(const std::string& row, std::size_t offset,
                                                     std::size_t shift) {
  const std::string number = row.substr(offset + 2, 3);
  if (!std::isdigit(static_cast<unsigned char>(number[2])) || row[offset + 7] == ' ')
    return std::nullopt;
  const std::string name = trim(row.substr(offset + 7, 10 + shift));
  const std::string type = trim(row.substr(offset + 18 + shift, 9));
  const std::string width = trim(row.substr(offset + 28 + shift, 5));
  const std::string decimals = trim(row.substr(offset + 34 + shift, 3));
  std::optional<char> letter = letter_of(type);
  if (!letter) return std::make_pair(std::stol(number), name + " ?" + type);
  std::string text = name + " " + *letter + " " + std::to_string(figure(width));
  if (!decimals.empty()) text += "." + decimals;
  return std::make_pair(std::stol(number), text);
}

Described from_listing(const std::string& listing) {
  Described d;
  std::map<long, std::string> fields;
  std::size_t shift = 0;
  for (const std::string& row : split_rows(listing)) {
    if (row.size() != 80 || row.front() != kSide) continue;
    if (row.compare(2, 12, "# of Records") == 0) {
      d.records = figure(trim(row.substr(15, 17)));
      d.header_size = figure(trim(row.substr(44, 6)));
      d.record_size = figure(trim(row.substr(row.rfind("Record Size ") + 12, 5)));
      continue;
    }
    // The heading: where "Type" stands tells how wide the name cell is.
    if (row.compare(4, 7, "#  Name") == 0) {
      shift = row.find("Type") - 18;
      continue;
    }
    // Field rows: a number in columns 2 to 4 (42 to 44), two blanks, a name.
    if (row.compare(5, 2, "  ") != 0) continue;
    for (std::size_t offset : {0u, 40u}) {
      if (auto f = field_at(row, offset, shift)) fields[f->first] = f->second;
    }
  }
  for (const auto& [number, text] : fields) d.fields.push_back(text);
  return d;
}

// What a reader read, with the listing's rules applied: names in upper
// case, up to a blank and cut to 10 (level 7: whole, blanks kept), D 8, L 1,
// M 10 except in Visual FoxPro tables, decimals for N only, the record
// count as the file's length holds it. The listing names level 7's double
// "Double" as Visual FoxPro's "B", so its letter reads back as "B".
Described as_listed(const ReadStructure& read, bool visual, bool level7, std::uintmax_t file_size) {
  Described d;
  d.records = read.record_size > 0 ? (file_size - static_cast<std::uintmax_t>(read.header_size)) /
                                         static_cast<std::uintmax_t>(read.record_size)
                                   : 0;
  d.header_size = static_cast<std::uint64_t>(read.header_size);
  d.record_size = static_cast<std::uint64_t>(read.record_size);
  for (const ReadField& f : read.fields) {
    long width = f.length;
    if (f.type == "D") width = 8;
    if (f.type == "L") width = 1;
    if (f.type == "M" && !visual) width = 10;
    std::string name = level7 ? trim(f.name) : f.name.substr(0, f.name.find(' ')).substr(0, 10);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string type = f.type == "O" ? "B" : f.type;
    std::string text = name + " " + type + " " + std::to_string(width);
    if (f.type == "N") text += "." + std::to_string(f.decimals);
    d.fields.push_back(text);
  }
  return d;
}

struct Walk {
  std::size_t listed = 0;
  std::size_t not_read = 0;
  std::vector<std::string> unread_by_readers;
};

void check_table(const RealTable& table, const std::vector<std::string>& readers, Walk& walk) {
  SCOPED_TRACE(table.relative);
  // The table with its memo and index files: every file of its stem.
  TempDir dir;
  const std::vector<std::string> copied = copy_with_companions(dir, table.path);
  const std::string stem = table.path.stem().string();

  // Every base name makes an alias: no question is put. A table that is
  // refused gets its report answered with Quit.
  const BinaryRun run = korvide_in(dir, {table.path.filename().string()}, "Q\n");
  const std::string list_file = stem + ".STR";

  const auto version = static_cast<std::uint8_t>(read_host_file(table.path.string())[0]);
  const bool visual = version >= 0x30 && version <= 0x32;
  const ReaderAnswers<Described> theirs =
      reader_answers<Described>(table, readers, [&](const ReadStructure& read) {
        return as_listed(read, visual, (version & 0x07) == 0x04, fs::file_size(table.path));
      });
  if (theirs.none_read()) walk.unread_by_readers.push_back(table.relative + theirs.refusals);

  // A table whose container is not among its companions is noted, and
  // listed all the same; so is a memo file or production index it names that
  // did not come with it.
  const std::string notice = testing::missing_container_notice(
      table.path.filename().string(), read_host_file(table.path.string()), dir.names());
  const bool quiet =
      only_notes_of_missing_files(testing::without_table_findings(run.err), copied) &&
      (notice.empty() || run.err.find(notice) != std::string::npos);
  const bool clean = run.exit_code == 0 && quiet && dir.exists(list_file);
  if (expect_not_read_yet(
          table, theirs, clean ? std::optional(from_listing(dir.read(list_file))) : std::nullopt)) {
    ++walk.not_read;
    return;
  }

  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(quiet) << run.err;
  ASSERT_TRUE(dir.exists(list_file)) << run.err;
  ++walk.listed;

  const Described listed = from_listing(dir.read(list_file));
  for (const auto& [reader, expected] : theirs.compared) {
    SCOPED_TRACE(reader);
    // Some real tables hold no field at all: only the terminator follows the header.
    if (expected.header_size > 33) {
      ASSERT_FALSE(expected.fields.empty());
    }
    EXPECT_EQ(listed, expected);
  }
  for (const std::string& name : copied)
    EXPECT_TRUE(dir.read(name) == read_host_file((table.path.parent_path() / name).string()))
        << name;
}

TEST(TableKindsRun, EveryRealTableListsAsAnIndependentReaderReadsIt) {
  const std::vector<std::string> readers = installed_table_readers();
  if (readers.empty()) GTEST_SKIP() << "neither python3-dbfread nor libdbd-xbase-perl is installed";
  const std::vector<RealTable> tables = real_tables();
  ASSERT_FALSE(tables.empty());
  Walk walk;
  for (const RealTable& table : tables) check_table(table, readers, walk);
  EXPECT_EQ(walk.listed + walk.not_read, tables.size());
  for (const std::string& line : walk.unread_by_readers)
    std::cout << "read by neither independent reader: " << line << "\n";
}

// A small generated table of each version-3 kind through the program, with
// the memo file its kind keeps (or none beside it): listed with every
// letter, with a notice when the memo file is not there.
TEST(TableKindsRun, AGeneratedTableOfEachKind) {
  DbfBuilder letters;
  letters.field("NAME", 'C', 12)
      .field("RATE", 'N', 8, 2)
      .field("ID", 'I', 4)
      .field("RAW", 'B', 8)
      .field("NOTES", 'M', 4)
      .field("PHOTO", 'P', 4)
      .records(3);
  const std::vector<std::string> fields = {"NAME C 12", "RATE N 8.2", "ID I 4",
                                           "RAW B 8",   "NOTES M 10", "PHOTO P 4"};
  std::vector<std::string> visual_fields = fields;
  visual_fields[4] = "NOTES M 4";
  struct Case {
    std::uint8_t version;
    std::uint8_t flags;
    bool memo_beside;
    const char* note;  // the notice on the console; empty: none
  } cases[] = {
      {0x02, 0, false, ""},
      {0xFB, 0, false, ""},
      {0x03, 0, false, ""},
      {0x06, 0, false, ""},
      {0x43, 0, false, ""},
      {0x63, 0, false, ""},
      {0x83, 0, true, ""},
      // A missing memo file is named; the structure is all in the table.
      {0x83, 0, false,
       "\r\nNOTE: T.DBT, the table's memo file, is not found; the structure is listed without it"},
      {0x8B, 0, true, ""},
      {0xCB, 0, true, ""},
      {0xF5, 0, true, ""},
      {0xF6, 0, false,
       "\r\nNOTE: T.FPT, the table's memo file, is not found; the structure is listed without it"},
      {0x30, 0x02, true, ""},
      {0x30, 0x02, false,
       "\r\nNOTE: T.FPT, the table's memo file, is not found; the structure is listed without it"},
      {0x30, 0x00, false, ""},
      {0x31, 0x03, true, ""},
      {0x32, 0x01, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + " flags " + std::to_string(c.flags));
    TempDir dir;
    DbfBuilder(letters)
        .version(c.version)
        .table_flags(c.flags)
        .memo(c.memo_beside)
        .write(dir.path() + "/T.DBF");
    const BinaryRun run = korvide_in(dir, {"T"}, "Q\n");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(testing::without_table_findings(run.err),
              std::string(c.note) + (*c.note ? "\r\n" : ""))
        << run.err;
    ASSERT_TRUE(dir.exists("T.STR"));
    const Described listed = from_listing(dir.read("T.STR"));
    EXPECT_EQ(listed.records, 3u);
    EXPECT_EQ(listed.fields, c.version >= 0x30 && c.version <= 0x32 ? visual_fields : fields);
  }
}

// Sparse tables of two-byte records, as long as a table of that many records
// is: the summary line shows the count in full beyond 9,999,999, and the
// design's bytes up to it.
TEST(TableKindsRun, RecordCountsInFull) {
  const std::string table = DbfBuilder().field("A", 'C', 1).eof_marker(false).bytes();
  const std::uint64_t header = 32 + 32 + 1;
  struct Case {
    std::uint64_t records;
    const char* summary;
  } cases[] = {
      {9'999'999,
       "║ # of Records 9,999,999        Header Size 65                   Record Size 2 ║"},
      {10'000'000,
       "║ # of Records 10,000,000       Header Size 65                   Record Size 2 ║"},
      {4'294'967'295,
       "║ # of Records 4,294,967,295    Header Size 65                   Record Size 2 ║"},
      // Beyond 32 bits the count stops at the largest it can hold.
      {4'294'967'296,
       "║ # of Records 4,294,967,295    Header Size 65                   Record Size 2 ║"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    TempDir dir;
    dir.write("BIG.DBF", table);
    std::error_code error;
    fs::resize_file(dir.path() + "/BIG.DBF", header + c.records * 2, error);
    if (error) GTEST_SKIP() << "no sparse file of that length here: " << error.message();
    const BinaryRun run = korvide_in(dir, {"BIG"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // The header counts no record: the finding says so.
    EXPECT_EQ(testing::without_table_findings(run.err), "");
    const std::vector<std::string> rows = split_rows(dir.read("BIG.STR"));
    ASSERT_GT(rows.size(), 3u);
    EXPECT_EQ(rows[3], to_cp437(c.summary));
  }
}

}  // namespace
}  // namespace korvide::testing::integration

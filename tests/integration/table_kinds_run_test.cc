// Every table kind through the built program: each real table of the shared
// folder listed end to end and read back from its list file, beside what two
// independent DBF readers (of other ecosystems) say of the same file; and record counts beyond the
// design's picture, in sparse files as long as such tables are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "integration/program_world.h"
#include "support/dbf_builder.h"

namespace korvide::testing::integration {
namespace {

namespace fs = std::filesystem;

constexpr char kSide = '\xBA';

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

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
      {"Character", 'C'}, {"Date", 'D'},     {"Logical", 'L'}, {"Number", 'N'},  {"Memo", 'M'},
      {"NIL", 'F'},       {"Integer", 'I'},  {"Double", 'B'},  {"Binary", 'B'},  {"Currency", 'Y'},
      {"DateTime", 'T'},  {"General", 'G'},  {"Picture", 'P'}, {"Varchar", 'V'}, {"Varbinary", 'Q'},
      {"Blob", 'W'},      {"NullFlags", '0'}};
  auto found = kLetters.find(type_name);
  if (found == kLetters.end()) return std::nullopt;
  return found->second;
}

// One field cell group at `offset` (0 left, 40 right) of a field row, or no
// value when that half holds no field.
std::optional<std::pair<long, std::string>> field_at(const std::string& row, std::size_t offset) {
  const std::string number = row.substr(offset + 2, 3);
  if (!std::isdigit(static_cast<unsigned char>(number[2])) || row[offset + 7] == ' ')
    return std::nullopt;
  const std::string name = trim(row.substr(offset + 7, 10));
  const std::string type = trim(row.substr(offset + 18, 9));
  const std::string width = trim(row.substr(offset + 28, 5));
  const std::string decimals = trim(row.substr(offset + 34, 3));
  std::optional<char> letter = letter_of(type);
  if (!letter) return std::make_pair(std::stol(number), name + " ?" + type);
  std::string text = name + " " + *letter + " " + std::to_string(figure(width));
  if (!decimals.empty()) text += "." + decimals;
  return std::make_pair(std::stol(number), text);
}

Described from_listing(const std::string& listing) {
  Described d;
  std::map<long, std::string> fields;
  for (const std::string& row : split_rows(listing)) {
    if (row.size() != 80 || row.front() != kSide) continue;
    if (row.compare(2, 12, "# of Records") == 0) {
      d.records = figure(trim(row.substr(15, 17)));
      d.header_size = figure(trim(row.substr(44, 6)));
      d.record_size = figure(trim(row.substr(row.rfind("Record Size ") + 12, 5)));
      continue;
    }
    // Field rows: a number in columns 2 to 4 (42 to 44), two blanks, a name.
    if (row.compare(5, 2, "  ") != 0) continue;
    for (std::size_t offset : {0u, 40u}) {
      if (auto f = field_at(row, offset)) fields[f->first] = f->second;
    }
  }
  for (const auto& [number, text] : fields) d.fields.push_back(text);
  return d;
}

// Two independent readers, each printing the figures with the listing's
// rules applied: names in upper case and cut to 10, D 8, L 1, M 10 except in
// Visual FoxPro tables, decimals for N only.
struct Reader {
  const char* name;
  const char* program;
  std::vector<std::string> probe;  // succeeds when the reader is installed
  std::vector<std::string> words;  // the path of the table follows
};

const Reader kReaders[] = {
    {"python3-dbfread",
     "/usr/bin/python3",
     {"-c", "import dbfread"},
     {"-c",
      "import dbfread,os,sys\n"
      "t=dbfread.DBF(sys.argv[1],load=False,ignore_missing_memofile=True)\n"
      "h=t.header\n"
      "visual=h.dbversion in (0x30,0x31,0x32)\n"
      "print((os.path.getsize(sys.argv[1])-h.headerlen)//h.recordlen,h.headerlen,h.recordlen)\n"
      "for f in t.fields:\n"
      "  w={'D':8,'L':1}.get(f.type,f.length)\n"
      "  if f.type=='M' and not visual: w=10\n"
      "  n=f.name.split(' ')[0][:10].upper()\n"
      "  print(n,f.type,str(w)+('.'+str(f.decimal_count) if f.type=='N' else ''))\n"}},
    {"libdbd-xbase-perl",
     "/usr/bin/perl",
     {"-MXBase", "-e", "1"},
     {"-MXBase", "-e",
      "my $t = XBase->new(name => $ARGV[0], ignorememo => 1) or die XBase->errstr;\n"
      "my $visual = $t->{version} >= 0x30 && $t->{version} <= 0x32;\n"
      "print int(((-s $ARGV[0]) - $t->{header_len}) / $t->{record_len}),"
      " \" $t->{header_len} $t->{record_len}\\n\";\n"
      "my @n = $t->field_names; my @y = $t->field_types;\n"
      "my @l = $t->field_lengths; my @d = $t->field_decimals;\n"
      "for my $i (0 .. $#n) {\n"
      "  my $w = $y[$i] eq 'D' ? 8 : $y[$i] eq 'L' ? 1 : $y[$i] eq 'M' && !$visual ? 10 : $l[$i];\n"
      "  my $name = uc substr((split / /, $n[$i])[0], 0, 10);\n"
      "  print \"$name $y[$i] $w\", ($y[$i] eq 'N' ? \".$d[$i]\" : ''), \"\\n\";\n"
      "}\n"}},
};

bool installed(const Reader& reader) {
  if (!fs::exists(reader.program)) return false;
  BinaryRequest probe;
  probe.program = reader.program;
  probe.args = reader.probe;
  return run_binary(probe).exit_code == 0;
}

std::optional<Described> read_with(const Reader& reader, const std::string& path) {
  BinaryRequest read;
  read.program = reader.program;
  read.args = reader.words;
  read.args.push_back(path);
  const BinaryRun run = run_binary(read);
  if (run.exit_code != 0) {
    ADD_FAILURE() << reader.name << " failed on " << path << ": " << run.err;
    return std::nullopt;
  }
  std::istringstream lines(run.out);
  Described d;
  lines >> d.records >> d.header_size >> d.record_size;
  std::string name, letter, width;
  while (lines >> name >> letter >> width) d.fields.push_back(name + " " + letter + " " + width);
  return d;
}

TEST(TableKindsRun, EveryRealTableListsAsAnIndependentReaderReadsIt) {
  std::vector<const Reader*> readers;
  for (const Reader& reader : kReaders)
    if (installed(reader)) readers.push_back(&reader);
  if (readers.empty()) GTEST_SKIP() << "neither python3-dbfread nor libdbd-xbase-perl is installed";
  std::vector<fs::path> tables;
  for (const auto& entry : fs::recursive_directory_iterator(realworld("")))
    if (entry.is_regular_file() && lower(entry.path().extension().string()) == ".dbf")
      tables.push_back(entry.path());
  std::sort(tables.begin(), tables.end());
  ASSERT_FALSE(tables.empty());

  for (const fs::path& table : tables) {
    SCOPED_TRACE(table.string());
    // The table with its memo and index files: every file of its stem.
    TempDir dir;
    const std::string stem = table.stem().string();
    std::vector<std::string> copied;
    for (const auto& entry : fs::directory_iterator(table.parent_path())) {
      if (!entry.is_regular_file() || lower(entry.path().stem().string()) != lower(stem)) continue;
      const std::string name = entry.path().filename().string();
      dir.write(name, read_host_file(entry.path().string()));
      copied.push_back(name);
    }

    // Every base name makes an alias: no question is put.
    const BinaryRun run = korvide_in(dir, {table.filename().string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string list_file = stem + ".STR";
    ASSERT_TRUE(dir.exists(list_file)) << run.err;

    const Described listed = from_listing(dir.read(list_file));
    for (const Reader* reader : readers) {
      SCOPED_TRACE(reader->name);
      std::optional<Described> expected = read_with(*reader, table.string());
      ASSERT_TRUE(expected);
      ASSERT_FALSE(expected->fields.empty());
      EXPECT_EQ(listed, *expected);
    }
    for (const std::string& name : copied)
      EXPECT_TRUE(dir.read(name) == read_host_file((table.parent_path() / name).string())) << name;
  }
}

// A small generated table of each kind through the program, with the memo
// file its kind keeps (or none beside it): listed with every letter, or the
// memo file's open error, or the damaged table's report.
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
    const char* ending;  // empty: listed; else the start of the report on the console
  } cases[] = {
      {0x02, 0, false, ""},
      {0xFB, 0, false, ""},
      {0x03, 0, false, ""},
      {0x06, 0, false, ""},
      {0x43, 0, false, ""},
      {0x63, 0, false, ""},
      {0x83, 0, true, ""},
      {0x83, 0, false, "\r\nError DBFCDX/1002  Open error: T.DBT\r\n(DOS Error 2)"},
      {0x8B, 0, true, ""},
      {0xCB, 0, true, ""},
      {0xF5, 0, true, ""},
      {0xF6, 0, false, "\r\nError DBFCDX/1002  Open error: T.FPT\r\n(DOS Error 2)"},
      {0x30, 0x02, true, ""},
      {0x30, 0x02, false, "\r\nError DBFCDX/1002  Open error: T.FPT\r\n(DOS Error 2)"},
      {0x30, 0x00, false, ""},
      {0x31, 0x03, true, ""},
      {0x32, 0x01, false, ""},
      {0x04, 0, false, "\r\nError DBFCDX/1012  Corruption detected: T.DBF\r\nQuit? "},
      {0x8C, 0, true, "\r\nError DBFCDX/1012  Corruption detected: T.DBF\r\nQuit? "},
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
    if (std::string(c.ending).empty()) {
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(run.err, "");
      ASSERT_TRUE(dir.exists("T.STR"));
      const Described listed = from_listing(dir.read("T.STR"));
      EXPECT_EQ(listed.records, 3u);
      EXPECT_EQ(listed.fields, c.version >= 0x30 && c.version <= 0x32 ? visual_fields : fields);
    } else {
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(run.err.rfind(c.ending, 0), 0u) << run.err;
      EXPECT_FALSE(dir.exists("T.STR"));
    }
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
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> rows = split_rows(dir.read("BIG.STR"));
    ASSERT_GT(rows.size(), 3u);
    EXPECT_EQ(rows[3], to_cp437(c.summary));
  }
}

}  // namespace
}  // namespace korvide::testing::integration

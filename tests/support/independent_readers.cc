/*
 * Runs short Perl and Python scripts that open a table or an index with a foreign library and
 * print what it found as TAB-separated lines, then turns those lines into maps or structures. A
 * script and its parser must change together: the index scripts feed by_tag(), the table scripts
 * parse_structure(). The exit code tells whether a run failed; an index reading then throws, while
 * a table reading keeps the complaint as its answer.
 */
#include "support/independent_readers.h"

#include <sstream>
#include <stdexcept>

#include "support/run_binary.h"

namespace korvide::testing {
namespace {

BinaryRun run(const std::string& program, const std::vector<std::string>& args) {
  BinaryRequest request;
  request.program = program;
  request.args = args;
  return run_binary(request);
}

constexpr const char* kPerl = "/usr/bin/perl";
constexpr const char* kPython = "/usr/bin/python3";
// These two names are also the keys by which installed_table_readers() and read_table() agree on a
// reader, so both must use the constants.
constexpr const char* kDbfread = "python3-dbfread";
constexpr const char* kXbase = "libdbd-xbase-perl";

// One line per tag: tag, key, FOR, unique, descending, separated by TAB.
constexpr const char* kXbaseIndexScript = R"(
  use strict; use XBase::Index;
  my $f = shift;
  my $top = XBase::Index->new($f, type => 'C') or die XBase::Index->errstr;
  if ($f =~ /\.ntx$/i) { printf "\t\t\t%d\t0\n", $top->{unique} ? 1 : 0; exit; }
  for my $t ($top->tags) {
    my $i = XBase::Index->new($f, tag => $t, type => 'C') or die XBase::Index->errstr;
    printf "%s\t%s\t%s\t%d\t%d\n", $t, $i->{key_string}, $i->{for_string},
      $i->{index_options} & 1 ? 1 : 0, $i->{sort_order} ? 1 : 0;
  })";

// NDX: one line "\tkey\tkey type\tunique"; MDX: "tag\t\tkey type\tunique".
constexpr const char* kXbaseDbaseScript = R"(
  use strict; use XBase::Index;
  my $f = shift;
  my $top = XBase::Index->new($f) or die XBase::Index->errstr;
  if ($f =~ /\.ndx$/i) {
    printf "\t%s\t%d\t%d\n", $top->{key_string}, $top->{key_type}, $top->{unique} ? 1 : 0; exit;
  }
  # Of a file without tags, tags() gives one empty name.
  for my $t (grep { length } $top->tags) {
    my $tag = $top->{tags}{$t};
    printf "%s\t\t%s\t%d\n", $t, $tag->{key_type}, $tag->{unique} ? 1 : 0;
  })";

// Both table scripts print the stored record count, the header and record
// lengths and the last update (ISO, or None), then one line per field: name,
// type, length, decimals; separated by TAB.
constexpr const char* kDbfreadScript =
    "import dbfread,sys\n"
    "t=dbfread.DBF(sys.argv[1],load=False,ignore_missing_memofile=True)\n"
    "h=t.header\n"
    "print(h.numrecords,h.headerlen,h.recordlen,t.date.isoformat() if t.date else None,"
    "sep='\\t')\n"
    "for f in t.fields: print(f.name,f.type,f.length,f.decimal_count,sep='\\t')\n";

// XBase keeps the update date as its three stored bytes and reads the year
// byte its own way (70 and later: 19xx).
constexpr const char* kXbaseScript = R"(
  use strict; use XBase;
  my $t = XBase->new(name => $ARGV[0], ignorememo => 1) or die XBase->errstr;
  my ($y, $m, $d) = unpack 'C3', $t->{last_update};
  my $date = $m >= 1 && $m <= 12 && $d >= 1 && $d <= 31
    ? sprintf('%04d-%02d-%02d', $y + ($y >= 70 ? 1900 : 2000), $m, $d) : 'None';
  print join("\t", $t->{num_rec}, $t->{header_len}, $t->{record_len}, $date), "\n";
  my @n = $t->field_names; my @y = $t->field_types;
  my @l = $t->field_lengths; my @p = $t->field_decimals;
  print join("\t", $n[$_], $y[$_], $l[$_], $p[$_]), "\n" for 0 .. $#n;
)";

// A blank cell at the start or in the middle is kept, but one after the last TAB is lost: "a\tb\t"
// gives two cells. An empty line gives none.
std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  for (std::string cell; std::getline(in, cell, '\t');) out.push_back(cell);
  return out;
}

// The first line holds the table's four figures, each further line one field. Cells are counted
// before they are used, so empty output throws with the reader's text in the message; a cell that
// should be a number and does not start as one makes std::stol throw instead.
ReadStructure parse_structure(const std::string& out) {
  std::istringstream lines(out);
  std::string line;
  std::getline(lines, line);
  const std::vector<std::string> head = cells(line);
  if (head.size() != 4) throw std::runtime_error("unexpected reader output: " + out);
  ReadStructure read;
  read.records_in_header = std::stol(head[0]);
  read.header_size = std::stol(head[1]);
  read.record_size = std::stol(head[2]);
  // Both scripts print "None" for a missing or impossible date, which leaves last_update unset.
  if (head[3] != "None") read.last_update = head[3];
  while (std::getline(lines, line)) {
    const std::vector<std::string> field = cells(line);
    if (field.size() != 4) throw std::runtime_error("unexpected reader output: " + out);
    read.fields.push_back({field[0], field[1], std::stol(field[2]), std::stol(field[3])});
  }
  return read;
}

// Line ends at the close are dropped first, or the last line would be the empty one behind them:
// "Traceback\nValueError: bad\n" gives "ValueError: bad". Text of line ends alone gives an empty
// string.
std::string last_line(const std::string& text) {
  std::string out = text;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  const std::size_t at = out.rfind('\n');
  return at == std::string::npos ? out : out.substr(at + 1);
}

// Lines of "tag\trest" as a map from tag to rest.
std::map<std::string, std::string> by_tag(const std::string& out) {
  std::map<std::string, std::string> tags;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // The first TAB parts the tag from the rest, whose own TABs stay. An NTX line "\t\t\t1\t0"
    // starts with one, so it is filed under the empty name as "\t\t1\t0". Of two lines with the
    // same tag the later one stays.
    const std::size_t tab = line.find('\t');
    tags[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return tags;
}

}  // namespace

// -M loads the module before the program "1" runs, so exit code 0 means that it was found and
// could be loaded.
bool xbase_index_installed() { return run(kPerl, {"-MXBase::Index", "-e", "1"}).exit_code == 0; }

bool dbfread_installed() { return run(kPython, {"-c", "import dbfread"}).exit_code == 0; }

std::map<std::string, std::string> xbase_index_tags(const std::string& path) {
  const BinaryRun read = run(kPerl, {"-e", kXbaseIndexScript, path});
  if (read.exit_code != 0) throw std::runtime_error("XBase::Index on " + path + ": " + read.err);
  return by_tag(read.out);
}

std::map<std::string, std::string> xbase_dbase_index_tags(const std::string& path) {
  const BinaryRun read = run(kPerl, {"-e", kXbaseDbaseScript, path});
  if (read.exit_code != 0) throw std::runtime_error("XBase::Index on " + path + ": " + read.err);
  return by_tag(read.out);
}

std::vector<std::string> installed_table_readers() {
  std::vector<std::string> readers;
  if (dbfread_installed()) readers.emplace_back(kDbfread);
  if (run(kPerl, {"-MXBase", "-e", "1"}).exit_code == 0) readers.emplace_back(kXbase);
  return readers;
}

// A name that is neither reader throws before a process is started. A reader that turns the table
// down is a normal answer, but one that exits with 0 and prints something else than the agreed
// lines still throws, from parse_structure().
TableReading read_table(const std::string& reader, const std::string& path) {
  const bool dbfread = reader == kDbfread;
  if (!dbfread && reader != kXbase) throw std::invalid_argument("no such reader: " + reader);
  const BinaryRun read =
      dbfread ? run(kPython, {"-c", kDbfreadScript, path}) : run(kPerl, {"-e", kXbaseScript, path});
  TableReading reading{reader, std::nullopt, ""};
  if (read.exit_code == 0) {
    reading.structure = parse_structure(read.out);
  } else {
    reading.refusal = last_line(read.err);
  }
  return reading;
}

}  // namespace korvide::testing

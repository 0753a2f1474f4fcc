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

// One line per tag: tag, key, FOR, unique, descending, separated by TAB.
constexpr const char* kXbaseScript = R"(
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

constexpr const char* kDbfreadScript =
    "import dbfread,sys\n"
    "t=dbfread.DBF(sys.argv[1],load=False,ignore_missing_memofile=True)\n"
    "h=t.header\n"
    "print(h.numrecords,h.headerlen,h.recordlen,t.date.isoformat() if t.date else None)\n"
    "for f in t.fields: print(f.name.upper(),f.type,f.length,f.decimal_count)\n";

// Lines of "tag\trest" as a map from tag to rest.
std::map<std::string, std::string> by_tag(const std::string& out) {
  std::map<std::string, std::string> tags;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t tab = line.find('\t');
    tags[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return tags;
}

}  // namespace

bool xbase_index_installed() { return run(kPerl, {"-MXBase::Index", "-e", "1"}).exit_code == 0; }

bool dbfread_installed() { return run(kPython, {"-c", "import dbfread"}).exit_code == 0; }

std::map<std::string, std::string> xbase_index_tags(const std::string& path) {
  const BinaryRun read = run(kPerl, {"-e", kXbaseScript, path});
  if (read.exit_code != 0) throw std::runtime_error("XBase::Index on " + path + ": " + read.err);
  return by_tag(read.out);
}

std::map<std::string, std::string> xbase_dbase_index_tags(const std::string& path) {
  const BinaryRun read = run(kPerl, {"-e", kXbaseDbaseScript, path});
  if (read.exit_code != 0) throw std::runtime_error("XBase::Index on " + path + ": " + read.err);
  return by_tag(read.out);
}

std::string dbfread_structure(const std::string& path) {
  const BinaryRun read = run(kPython, {"-c", kDbfreadScript, path});
  if (read.exit_code != 0) throw std::runtime_error("dbfread on " + path + ": " + read.err);
  return read.out;
}

}  // namespace korvide::testing

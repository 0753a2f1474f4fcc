// The listing as the built program writes it: tables made on the host file
// system, the table file's time set, the time zone fixed, and the whole list
// file (or standard output) compared byte for byte.
#include <gtest/gtest.h>
#include <utime.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "support/cdx_builder.h"
#include "support/listing_cases.h"
#include "support/paths.h"
#include "support/run_binary.h"
#include "support/table_findings.h"
#include "support/temp_dir.h"

namespace korvide::testing {
namespace {

// The program turns the file time into a local date and time; with the zone
// fixed, the time set here is the time the page top shows.
const std::vector<std::string> kZone = {"TZ=UTC0"};

void set_file_time(const TempDir& dir, const std::string& name, const platform::Date& date,
                   const std::string& hh_mm_ss) {
  std::tm when{};
  when.tm_year = date.year - 1900;
  when.tm_mon = date.month - 1;
  when.tm_mday = date.day;
  when.tm_hour = std::stoi(hh_mm_ss.substr(0, 2));
  when.tm_min = std::stoi(hh_mm_ss.substr(3, 2));
  when.tm_sec = std::stoi(hh_mm_ss.substr(6, 2));
  const std::time_t t = timegm(&when);
  utimbuf times{t, t};
  ASSERT_EQ(utime((dir.path() + "/" + name).c_str(), &times), 0) << name;
}

void put_table(const TempDir& dir, const TableFixture& table) {
  dir.write(table.name + ".DBF", table.dbf.bytes());
  if (!table.tags.empty()) {
    CdxBuilder cdx;
    for (const Tag& tag : table.tags) cdx.tag(tag.name, tag.key);
    dir.write(table.name + ".CDX", cdx.build());
  }
  set_file_time(dir, table.name + ".DBF", table.date, table.time);
}

BinaryRun korvide(const TempDir& dir, const std::vector<std::string>& args) {
  BinaryRequest request;
  request.args = args;
  request.working_dir = dir.path();
  request.extra_env = kZone;
  return run_binary(request);
}

BinaryRun python(const std::vector<std::string>& args) {
  BinaryRequest request;
  request.args = args;
  request.program = "/usr/bin/python3";
  return run_binary(request);
}

// The bundled sample table, as the README's command finds it.
void put_sample(const TempDir& dir) {
  for (const char* name : {"CUSTOMER.DBF", "CUSTOMER.CDX"}) {
    dir.write(name, read_host_file(source_dir() + "/examples/" + name));
  }
  set_file_time(dir, "CUSTOMER.DBF", {1996, 3, 15}, "14:05:32");
}

// The program keeps its own letter case in the names it makes ("Bak");
// the tests look names up as the program does, without regard to case.
std::optional<std::string> find_name(const TempDir& dir, const std::string& wanted) {
  for (const std::string& n : dir.names()) {
    if (n.size() == wanted.size() &&
        std::equal(n.begin(), n.end(), wanted.begin(), [](char a, char b) {
          return std::toupper(static_cast<unsigned char>(a)) ==
                 std::toupper(static_cast<unsigned char>(b));
        })) {
      return n;
    }
  }
  return std::nullopt;
}

TEST(KorvideListing, EveryCaseThroughTheProgram) {
  for (const ListingCase& c : all_listing_cases()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    put_table(dir, c.table);
    const BinaryRun run = korvide(dir, {c.table.name});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // No message on success but the findings of fixtures that are no
    // whole tables.
    EXPECT_EQ(testing::without_table_findings(run.err), "");
    ASSERT_TRUE(dir.exists(c.table.name + ".STR")) << run.err;
    const std::string expected = listing_bytes(c.pages);
    const std::string actual = dir.read(c.table.name + ".STR");
    EXPECT_TRUE(actual == expected) << first_difference(expected, actual);
  }
}

TEST(KorvideListing, SampleTableListsAsTheWorkedExample) {
  TempDir dir;
  put_sample(dir);
  const BinaryRun run = korvide(dir, {"CUSTOMER"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string expected = listing_bytes({cases::worked_example_page()});
  const std::string actual = dir.exists("CUSTOMER.STR") ? dir.read("CUSTOMER.STR") : "";
  EXPECT_TRUE(actual == expected) << first_difference(expected, actual);
}

// Where the listing goes: another file, or the standard printer device
// (standard output) for an empty name and for the device PRN, with nothing
// else on standard output and no list file made.
TEST(KorvideListing, ListFileOption) {
  struct Case {
    const char* option;
    const char* file;  // nullptr: the listing is on standard output
  };
  const Case kCases[] = {
      {"/oOTHER.TXT", "OTHER.TXT"},
      {"/oREPORT", "REPORT.PRN"},
      {"/o", nullptr},
      {"/oPRN", nullptr},
  };
  const std::string expected = listing_bytes({cases::worked_example_page()});
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.option);
    TempDir dir;
    put_sample(dir);
    const BinaryRun run = korvide(dir, {"CUSTOMER", c.option});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_FALSE(find_name(dir, "CUSTOMER.STR"));
    if (c.file != nullptr) {
      EXPECT_EQ(run.out, "");
      const std::string actual = dir.exists(c.file) ? dir.read(c.file) : "<missing>";
      EXPECT_TRUE(actual == expected) << first_difference(expected, actual);
      EXPECT_EQ(dir.names().size(), 3u);
    } else {
      EXPECT_TRUE(run.out == expected) << first_difference(expected, run.out);
      EXPECT_EQ(dir.names(), (std::vector<std::string>{"CUSTOMER.CDX", "CUSTOMER.DBF"}));
    }
  }
}

// A second run keeps the first listing under the backup name.
TEST(KorvideListing, SecondRunKeepsTheFirstListingAsBackup) {
  TempDir dir;
  put_sample(dir);
  ASSERT_EQ(korvide(dir, {"CUSTOMER"}).exit_code, 0);
  const std::string first = dir.read("CUSTOMER.STR");

  set_file_time(dir, "CUSTOMER.DBF", {1996, 3, 16}, "09:00:00");
  const BinaryRun second = korvide(dir, {"CUSTOMER"});
  ASSERT_EQ(second.exit_code, 0) << second.err;

  const std::optional<std::string> backup_name = find_name(dir, "CUSTOMER.BAK");
  ASSERT_TRUE(backup_name) << "no backup among the files";
  const std::string backup = dir.read(*backup_name);
  EXPECT_TRUE(backup == first) << first_difference(first, backup);
  const std::string now = dir.read("CUSTOMER.STR");
  EXPECT_NE(now, first);
  EXPECT_NE(now.find("Saturday, March 16, 1996"), std::string::npos);
  EXPECT_NE(now.find(" 9:00 am"), std::string::npos);
}

// An independent DBF reader agrees with the figures the listing shows for
// the sample table.
TEST(KorvideListing, SampleTableReadsTheSameElsewhere) {
  const std::string script =
      "import dbfread,sys\n"
      "t=dbfread.DBF(sys.argv[1])\n"
      "print(len(t),t.header.headerlen,t.header.recordlen)\n"
      "for f in t.fields: print(f.name,f.type,f.length,f.decimal_count)\n";
  if (python({"-c", "import dbfread"}).exit_code != 0) {
    GTEST_SKIP() << "python3-dbfread is not installed";
  }
  const BinaryRun read = python({"-c", script, source_dir() + "/examples/CUSTOMER.DBF"});
  ASSERT_EQ(read.exit_code, 0) << read.err;
  EXPECT_EQ(read.out,
            "1234 194 56\n"
            "CUSTNO C 6 0\n"
            "NAME C 30 0\n"
            "BALANCE N 10 2\n"
            "SINCE D 8 0\n"
            "ACTIVE L 1 0\n");
}

}  // namespace
}  // namespace korvide::testing

// Command lines no one should type: words thousands of bytes long, bytes
// above 0x7F and control bytes in names, wildcards in the table or list-file
// name, a list-file name that is a directory. Each gives the program's own
// message or a failure report, never a crash, and touches nothing but the
// run's own list file and backup. Every case runs twice: through the program
// on the in-memory platform, and as the built program in a real directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>

#include "base/name_match.h"
#include "reliability/fixtures.h"
#include "run/usage_screen.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace korvide::testing::reliability {
namespace {

// What is in the directory the program runs in.
struct WorldFile {
  std::string name;
  std::string bytes;
  bool directory = false;
};

std::vector<WorldFile> world_files() {
  return {
      {"CUST.DBF", customers().bytes()},
      {"CUST.CDX", customer_cdx()},
      {"CAF\x82.DBF", customers().bytes()},  // a name with a byte above 0x7F
      {"NOTES.TXT", "notes"},
      {"OLD.Bak", "an old backup"},
      {"OUT.TXT", "", true},
      {"SUB", "", true},
      {"DDD.DBF", "", true},
  };
}

// What the list file holds afterwards.
enum class Listing {
  None,     // no list file is written
  Whole,    // the listing of CUST, as an undisturbed run writes it
  AsCaf,    // the fields of CUST under the title of CAF\x82.DBF
  NoTable,  // the frame of a table of nothing (its open was given up)
};

struct BadLine {
  std::string what;
  std::vector<std::string> words;
  std::vector<std::string> answers;
  int exit_code;
  std::string console;  // trace lines shown as "(n)"
  OwnFiles own;
  Listing listing;
  std::string list_file;  // empty: the standard printer device
  // A list-file name whose create is asked for and refused: the request is
  // the run's own, but what stands under that name is the user's.
  std::string refused = {};
};

std::string locate(const std::string& shown) {
  return "\r\n\r\nERROR: Unable to locate file " + shown + "\r\n";
}

std::string create_failure(const std::string& name, int error) {
  const std::string message = "Error TERM/2014  Create error: " + name;
  return asked(message, error, "Quit, Retry, Default") + quit_trace(message, error, {"MAIN"});
}

const std::vector<std::string> kAtOpen = {"TABLE_OPEN", "OPENFILE", "MAIN"};

std::vector<BadLine> bad_lines() {
  const std::string a5000(5000, 'A');
  // As long as a file name may be on Linux, with the ".PRN" added.
  const std::string b250(250, 'B');
  const std::string high = "cust" + std::string(3000, '\xE9');
  std::string deep;
  for (int i = 0; i < 2000; ++i) deep += "x/";
  std::string deep_list;
  for (int i = 0; i < 3000; ++i) deep_list += "d/";
  // The list-file name is used whole: it ends in a separator, so the file
  // name is empty and gets ".PRN".
  const std::string deep_resolved = deep_list + ".PRN";
  const std::string wild_open = "Error DBFCDX/1001  Open error: C*.DBF";
  const std::string mark_open = "Error DBFCDX/1001  Open error: C?ST.DBF";
  const std::string not_in_use =
      asked("Error DBCMD/2001  Workarea not in use", std::nullopt, "Quit, Default");

  return {
      // ---- very long words ----
      {"table name of 5000 bytes",
       {a5000},
       {},
       3,
       locate(a5000 + ".DBF"),
       // the default list-file name is the whole name with ".STR"
       {a5000 + ".STR", a5000 + ".Bak"},
       Listing::None,
       ""},
      {"table name of 3000 bytes above 0x7F",
       {high},
       {},
       3,
       locate("CUST" + high.substr(4) + ".DBF"),
       {high + ".STR", high + ".Bak"},
       Listing::None,
       ""},
      {"table path 2000 directories deep",
       {deep + "CUST"},
       {},
       3,
       locate(base::upper_ascii(deep) + "CUST.DBF"),
       {},
       Listing::None,
       ""},
      {"list-file name of 250 bytes",
       {"CUST", "/o" + b250},
       {},
       0,
       "",
       {b250 + ".PRN", b250 + ".Bak"},
       Listing::Whole,
       b250 + ".PRN"},
      {"list-file path 3000 directories deep",
       {"CUST", "/o" + deep_list},
       {},
       1,
       create_failure(deep_resolved, 3),
       {},
       Listing::None,
       "",
       deep_resolved},
      // the structural index is attached by the open all the same
      {"index specification of 5000 bytes",
       {"CUST", "/n" + std::string(5000, 'C')},
       {},
       0,
       "",
       kCustOwn,
       Listing::Whole,
       "CUST.STR"},
      {"unknown option of 5000 bytes",
       {"/x" + a5000},
       {},
       2,
       "\r\nERROR: Unknown option /x\r\n" + kUsageScreen,
       {},
       Listing::None,
       ""},
      // Every word is a table: the first is listed, the second missing.
      {"second table name of 5000 bytes",
       {"CUST", "z" + a5000},
       {},
       3,
       locate("Z" + a5000 + ".DBF"),
       {"CUST.STR", "CUST.Bak", "z" + a5000 + ".STR", "z" + a5000 + ".Bak"},
       Listing::Whole,
       "CUST.STR"},

      // ---- control bytes and bytes above 0x7F: written as they are ----
      {"control bytes in the table name",
       {"cu\x01\x1b[2J\x07\tst"},
       {},
       3,
       locate("CU\x01\x1b[2J\x07\tST.DBF"),
       {"cu\x01\x1b[2J\x07\tst.STR"},
       Listing::None,
       ""},
      {"line ends in the table name",
       {"CU\r\nST"},
       {},
       3,
       locate("CU\r\nST.DBF"),
       {"CU\r\nST.STR"},
       Listing::None,
       ""},
      {"control bytes in the list-file name",
       {"CUST", "/oA\x01\x1b.TXT"},
       {},
       0,
       "",
       {"A\x01\x1b.TXT", "A\x01\x1b.Bak"},
       Listing::Whole,
       "A\x01\x1b.TXT"},
      {"bytes above 0x7F in the list-file name",
       {"CUST", "/o\x82\xE9.TXT"},
       {},
       0,
       "",
       {"\x82\xE9.TXT", "\x82\xE9.Bak"},
       Listing::Whole,
       "\x82\xE9.TXT"},
      {"bytes above 0x7F in the table name",
       {"caf\x82"},
       {},
       0,
       "",
       {"caf\x82.STR", "caf\x82.Bak"},
       Listing::AsCaf,
       "caf\x82.STR"},

      // ---- wildcards in the table name: a word is a name, never a pattern
      // (the shell expands the patterns it is given); no file bears these
      // names, so nothing is opened and nothing made ----
      {"'*' in the table name",
       {"C*"},
       {},
       3,
       locate("C*.DBF"),
       {"C*.STR", "C*.Bak"},
       Listing::None,
       ""},
      {"'?' in the table name",
       {"C?ST"},
       {"R", "Q"},
       3,
       locate("C?ST.DBF"),
       {"C?ST.STR", "C?ST.Bak"},
       Listing::None,
       ""},
      {"'*' in the table name, answers not asked for",
       {"C*"},
       {"D", "D", "D", "D"},
       3,
       locate("C*.DBF"),
       {"C*.STR", "C*.Bak"},
       Listing::None,
       ""},
      {"'*' in the table name matching nothing",
       {"Z*"},
       {},
       3,
       locate("Z*.DBF"),
       {"Z*.STR"},
       Listing::None,
       ""},

      // ---- wildcards in the list-file name: the backup's existence tests
      // match other files, but erase and rename take the name literally, so
      // NOTES.TXT and OLD.Bak are left alone ----
      {"'*' in the list-file name",
       {"CUST", "/o*.TXT"},
       {},
       0,
       "",
       {"*.TXT", "*.Bak"},
       Listing::Whole,
       "*.TXT"},
      {"'*.*' as the list-file name",
       {"CUST", "/o*.*"},
       {},
       0,
       "",
       {"*.*", "*.Bak"},
       Listing::Whole,
       "*.*"},
      {"'?' in the list-file name matching NOTES.TXT",
       {"CUST", "/oNOTES.T?T"},
       {},
       0,
       "",
       {"NOTES.T?T", "NOTES.Bak"},
       Listing::Whole,
       "NOTES.T?T"},

      // ---- a list-file name that is a directory ----
      {"list file OUT.TXT is a directory",
       {"CUST", "/oOUT.TXT"},
       {},
       1,
       create_failure("OUT.TXT", 31),
       {"OUT.Bak"},
       Listing::None,
       "",
       "OUT.TXT"},
      {"list file OUT.TXT is a directory, Default",
       {"CUST", "/oOUT.TXT"},
       {"D"},
       0,
       asked("Error TERM/2014  Create error: OUT.TXT", 31, "Quit, Retry, Default") +
           kRunEndsTheLine,
       {"OUT.Bak"},
       Listing::Whole,
       "",
       "OUT.TXT"},
      {"list file SUB. (no extension) is a directory",
       {"CUST", "/oSUB."},
       {},
       1,
       create_failure("SUB", 31),
       {"SUB.Bak"},
       Listing::None,
       "",
       "SUB"},
      {"list file '.'",
       {"CUST", "/o."},
       {},
       1,
       create_failure(".", 31),
       {".Bak"},
       Listing::None,
       "",
       "."},
      // A name that ends in a separator names no file: the base name is empty
      // and ".PRN" is added, which makes a hidden file in that directory.
      {"list file SUB/",
       {"CUST", "/oSUB/"},
       {},
       0,
       "",
       {"SUB/.PRN", "SUB/.Bak"},
       Listing::Whole,
       "SUB/.PRN"},
      // ---- a list-file name that is one of the table's own files: refused
      // before anything is renamed or emptied ----
      {"list file is the table's index",
       {"CUST", "/oCUST.CDX"},
       {},
       1,
       create_failure("CUST.CDX", 5),
       {},
       Listing::None,
       ""},
      {"list file is the table, Default",
       {"CUST", "/ocust.dbf"},
       {"D"},
       0,
       asked("Error TERM/2014  Create error: cust.dbf", 5, "Quit, Retry, Default") +
           kRunEndsTheLine,
       {},
       Listing::Whole,
       ""},
      {"table name that is a directory",
       {"DDD"},
       {},
       3,
       locate("DDD.DBF"),
       {"DDD.STR"},
       Listing::None,
       ""},
  };
}

// Checks what the list file (or the standard printer device) holds.
void expect_listing(const BadLine& c, const std::optional<std::string>& list_file,
                    const std::string& printer, const std::string& whole) {
  const std::string& got = c.list_file.empty() ? printer : list_file.value_or("<no list file>");
  switch (c.listing) {
    case Listing::None:
      EXPECT_EQ(printer, "");
      EXPECT_FALSE(list_file) << "a list file was written";
      return;
    case Listing::Whole: EXPECT_TRUE(same_listing(whole, got)); return;
    case Listing::AsCaf:
    case Listing::NoTable: {
      const std::string title = got.substr(0, got.find("\r\n"));
      const bool fields = c.listing == Listing::AsCaf;
      EXPECT_NE(title.find(fields ? "\xCD CAF\x82.DBF \xCD" : "\xCD .DBF \xCD"), std::string::npos)
          << title;
      EXPECT_EQ(got.find("# of Records 3 ") != std::string::npos, fields);
      EXPECT_EQ(got.find("# of Records 0 ") != std::string::npos, !fields);
      EXPECT_EQ(got.find("  NAME       Character    20") != std::string::npos, fields);
      EXPECT_TRUE(got.ends_with("Page 1       \f"));
      return;
    }
  }
}

TEST(BadCommandLine, InMemory) {
  const std::string whole = undisturbed_listing(cdx_world);
  for (const BadLine& c : bad_lines()) {
    SCOPED_TRACE(c.what);
    ProgramWorld w;
    for (const WorldFile& f : world_files()) {
      if (f.directory) {
        w.files().put_directory(f.name);
      } else {
        w.files().put(f.name, f.bytes);
      }
    }
    for (const std::string& a : c.answers) w.answer(a);
    EXPECT_EQ(w.run(c.words), c.exit_code);
    EXPECT_EQ(w.console_text(), c.console);
    std::optional<std::string> list_file;
    if (!c.list_file.empty()) list_file = w.file(c.list_file);
    // No list file anywhere but where the case says.
    for (const std::string& path : w.files().paths()) {
      if (c.own.contains(path) && path != c.list_file) ADD_FAILURE() << "list file " << path;
    }
    expect_listing(c, list_file, w.printer(), whole);
    OwnFiles own = c.own;
    if (!c.refused.empty()) own.add(c.refused);
    EXPECT_EQ(w.touched(own), "");
  }
}

// The page top of a real run shows the table file's time in local time:
// with the zone fixed, this is the time the memory platform's files carry.
void set_table_time(const std::string& path) {
  std::tm when{};
  when.tm_year = 96;
  when.tm_mon = 2;
  when.tm_mday = 15;
  when.tm_hour = 14;
  when.tm_min = 5;
  when.tm_sec = 32;
  const timespec t{timegm(&when), 0};
  const timespec times[2] = {t, t};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

TEST(BadCommandLine, BuiltProgram) {
  const std::string whole = undisturbed_listing(cdx_world);
  for (const BadLine& c : bad_lines()) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const WorldFile& f : world_files()) {
      if (f.directory) {
        std::filesystem::create_directories(dir.path() + "/" + f.name);
      } else {
        dir.write(f.name, f.bytes);
        set_table_time(dir.path() + "/" + f.name);
      }
    }
    const HostSnapshot before = snapshot_tree(dir.path());
    BinaryRequest request;
    request.args = c.words;
    request.working_dir = dir.path();
    request.extra_env = {"TZ=UTC0"};
    for (const std::string& a : c.answers) request.input += a + "\n";
    const BinaryRun run = run_binary(request);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err.substr(0, 300);
    EXPECT_EQ(without_line_numbers(run.err), c.console);
    std::optional<std::string> list_file;
    if (!c.list_file.empty() && dir.exists(c.list_file)) list_file = dir.read(c.list_file);
    expect_listing(c, list_file, run.out, whole);
    if (c.listing == Listing::None) {
      EXPECT_EQ(snapshot_tree(dir.path()).size(), before.size());
    }
    EXPECT_EQ(host_files_touched(dir.path(), before, c.own), "");
  }
}

}  // namespace
}  // namespace korvide::testing::reliability

// The built program, run as a script would run it: no terminal, the console
// on standard error. Console bytes and exit codes are compared exactly.
#include <gtest/gtest.h>

#include "run/usage_screen.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace korvide::testing {
namespace {

// A sound table with no records and one field NAME C 10, as any writer makes it.
std::string small_table() {
  std::string header(32, '\0');
  header[0] = 0x03;                                // version 3, no memo
  header[1] = 126, header[2] = 1, header[3] = 15;  // last update 2026-01-15
  header[8] = 65;                                  // header: 32 + one descriptor + terminator
  header[10] = 11;                                 // record: deletion flag + 10
  std::string field(32, '\0');
  field.replace(0, 4, "NAME");
  field[11] = 'C';
  field[16] = 10;
  return header + field + "\x0d\x1a";
}

std::string locate_error(const std::string& name) {
  return "\r\n\r\nERROR: Unable to locate file " + name + "\r\n";
}

// No words at all asks for the usage screen; options without a table are a
// mistake on the command line.
TEST(ProgramRun, ShowsTheUsageScreenWhenNoTableIsNamed) {
  const std::pair<std::vector<std::string>, int> cases[] = {
      {{}, 0},
      {{"//CUST"}, 0},  // the program never sees such a word
      {{"/oOUT.TXT"}, 2},
      {{"/nX", "-o"}, 2},
      {{"/o/no/such/dir/x.txt"}, 2},
  };
  for (const auto& [args, exit_code] : cases) {
    SCOPED_TRACE(::testing::PrintToString(args));
    TempDir dir;
    const BinaryRun run = run_korvide(args, dir.path());
    EXPECT_EQ(run.exit_code, exit_code);
    EXPECT_EQ(run.err, kUsageScreen);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(dir.names().empty());  // the option was taken, but nothing written
  }
}

TEST(ProgramRun, RefusesArgumentErrorsWithExitCodeTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"/x"}, "ERROR: Unknown option /x"},
      {{"CUST", "-Xyz"}, "ERROR: Unknown option -X"},
      {{"-"}, "ERROR: Unknown option -"},
      // A long option is named whole, without what follows its "=".
      {{"CUST", "--frobnicate"}, "ERROR: Unknown option --frobnicate"},
      {{"CUST", "--jsn=1"}, "ERROR: Unknown option --jsn"},
      {{"CUST", "--"}, "ERROR: Unknown option --"},
      {{"CUST", "--encoding=KOI9"}, "ERROR: Unknown code page KOI9"},
      {{"CUST", "--encoding="}, "ERROR: No code page named (--encoding=NAME or /eNAME)"},
      // The word after the one in error is not looked at.
      {{"/q", "/z"}, "ERROR: Unknown option /q"},
      // Every option is read before any table is looked for.
      {{"cust.dbf", "orders", "/q"}, "ERROR: Unknown option /q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    TempDir dir;
    const BinaryRun run = run_korvide(c.args, dir.path());
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err, "\r\n" + c.message + "\r\n" + kUsageScreen);
    EXPECT_EQ(run.out, "");
  }
}

TEST(ProgramRun, DropsDoubleSlashWordsAndCountsEveryOtherWord) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  } cases[] = {
      // "//X" would be an unknown option "//" if the program saw it.
      {{"//X", "CUST"}, 3, locate_error("CUST.DBF")},
      {{"CUST", "//X", "/q"}, 2, "\r\nERROR: Unknown option /q\r\n" + kUsageScreen},
      // A fourth word counts like any other...
      {{"CUST", "/oA", "/nB", "/q"}, 2, "\r\nERROR: Unknown option /q\r\n" + kUsageScreen},
      {{"CUST", "/oA", "/nB", "C"}, 3, locate_error("CUST.DBF") + locate_error("C.DBF")},
      // ...and "//" words are dropped wherever they stand.
      {{"CUST", "//Y", "/oA", "//Z", "/q"}, 2, "\r\nERROR: Unknown option /q\r\n" + kUsageScreen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    TempDir dir;
    const BinaryRun run = run_korvide(c.args, dir.path());
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(ProgramRun, NamesAMissingTableInUpperCaseWithDbfAndEndsWithThree) {
  const std::pair<std::string, std::string> cases[] = {
      {"cust.dbf", "CUST.DBF"},
      {"CUST", "CUST.DBF"},
      {"", ".DBF"},  // an empty quoted word is a table name, not a missing one
      {"../data/cust.dbf", "../DATA/CUST.DBF"},
      {"data.old\\cust", "DATA.OLD\\CUST.DBF"},
      {"caf\x82", "CAF\x82.DBF"},  // only a to z are raised
  };
  for (const auto& [word, shown] : cases) {
    SCOPED_TRACE(word);
    TempDir dir;
    const BinaryRun run = run_korvide({word, "/nNONE"}, dir.path());
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.err, locate_error(shown));
    EXPECT_EQ(run.out, "");
  }
}

TEST(ProgramRun, FindsTheTableWhateverItsLetterCaseAndDirectory) {
  struct Case {
    std::string file;  // where the table lies
    std::string word;  // how it is named
    std::string from;  // the directory the program runs in
  } cases[] = {
      {"cust.dbf", "CUST", ""},
      {"CUST.DBF", "cust.dbf", ""},
      // Periods in directory names do not cut the table name.
      {"data.old/Cust.Dbf", "DATA.OLD/CUST", ""},
      {"data.old/cust.dbf", "data.old\\cust.dbf", ""},
      {"cust.dbf", "../cust", "sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    TempDir dir;
    dir.write(c.file, small_table());
    if (!c.from.empty()) dir.write(c.from + "/.keep", "");
    const BinaryRun run =
        run_korvide({c.word, "/o"}, c.from.empty() ? dir.path() : dir.path() + "/" + c.from);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
  }
}

// A user's first words: the help and the version, on standard output, with
// nothing on standard error and exit code 0.
TEST(ProgramRun, HelpAndVersionOnStandardOutput) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"-h"}, {"-?"}, {"/?"}, {"CUST", "--help"}, {"--version"}}) {
    SCOPED_TRACE(::testing::PrintToString(args));
    TempDir dir;
    dir.write("CUST.DBF", small_table());
    const BinaryRun run = run_korvide(args, dir.path());
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    if (args.back() == "--version") {
      EXPECT_TRUE(run.out.starts_with("korvide ") && run.out.ends_with("\n")) << run.out;
      EXPECT_EQ(run.out.find('\n'), run.out.size() - 1);
    } else {
      EXPECT_TRUE(run.out.starts_with("Usage: korvide ")) << run.out;
      EXPECT_TRUE(run.out.ends_with("See korvide(1).\n")) << run.out;
    }
    EXPECT_EQ(dir.names(), std::vector<std::string>{"CUST.DBF"});
  }
}

}  // namespace
}  // namespace korvide::testing

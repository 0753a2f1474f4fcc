#include "run/program.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "run/usage_screen.h"
#include "support/memory_platform.h"
#include "support/paths.h"

namespace korvide::run {
namespace {

// A sound table with no records and one field NAME C 10.
std::string small_table() {
  std::string header(32, '\0');
  header[0] = 0x03;
  header[1] = 126, header[2] = 1, header[3] = 15;
  header[8] = 65;
  header[10] = 11;
  std::string field(32, '\0');
  field.replace(0, 4, "NAME");
  field[11] = 'C';
  field[16] = 10;
  return header + field + "\x0d\x1a";
}

constexpr const char* kBrightWhite = "\x1b[1;37;40m";
constexpr const char* kRestore = "\x1b[0m";

TEST(RunProgram, ColoursATerminalAndRestoresItHoweverTheRunEnds) {
  struct Case {
    std::vector<std::string> words;
    int exit_code;
    std::string text;
  } cases[] = {
      {{}, 0, testing::kUsageScreen},
      {{"/x"}, 2, "\r\nERROR: Unknown option /x\r\n" + testing::kUsageScreen},
      {{"nope"}, 3, "\r\n\r\nERROR: Unable to locate file NOPE.DBF\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    testing::MemoryPlatform t;
    t.console.terminal = true;
    EXPECT_EQ(run_program(c.words, t.platform()), c.exit_code);
    EXPECT_EQ(t.console.bytes, kBrightWhite + c.text + kRestore);

    testing::MemoryPlatform script;  // not a terminal: no colour sequences at all
    EXPECT_EQ(run_program(c.words, script.platform()), c.exit_code);
    EXPECT_EQ(script.console.bytes, c.text);
  }
}

TEST(RunProgram, LooksForTheTableByTheCutNameAfterTakingTheWords) {
  struct Case {
    std::vector<std::string> words;
    std::string table;  // the one table file present
    int exit_code;
    std::string console;
  } cases[] = {
      {{"cust.dbf"}, "CUST.DBF", 0, ""},
      {{"CUST"}, "cust.dbf", 0, ""},
      {{"DATA.OLD\\CUST"}, "data.old/cust.dbf", 0, ""},
      {{"../data/cust.dbf"}, "../data/CUST.DBF", 0, ""},
      {{"//X", "cust"}, "CUST.DBF", 0, ""},
      // Every word counts: the fourth is a table too.
      {{"cust", "/o", "/nNONE", "orders"},
       "CUST.DBF",
       3,
       "\r\n\r\nERROR: Unable to locate file ORDERS.DBF\r\n"},
      {{"cust.str"}, "CUST.DBF", 0, ""},  // any extension is cut
      {{"orders"}, "CUST.DBF", 3, "\r\n\r\nERROR: Unable to locate file ORDERS.DBF\r\n"},
      {{"DATA.OLD\\CUST"},
       "DATA.DBF",
       3,
       "\r\n\r\nERROR: Unable to locate file DATA.OLD\\CUST.DBF\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    testing::MemoryPlatform m;
    m.files.put(c.table, small_table());
    EXPECT_EQ(run_program(c.words, m.platform()), c.exit_code);
    EXPECT_EQ(m.console.bytes, c.console);
  }
}

// The colour is for a terminal that can show it: NO_COLOR set to anything
// but nothing, or TERM=dumb, keeps every sequence away.
TEST(RunProgram, NoColourWhereTheEnvironmentSaysSo) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> variables;
    bool coloured;
  } cases[] = {
      {{}, true},
      {{{"NO_COLOR", "1"}}, false},
      {{{"NO_COLOR", "no"}}, false},  // any value counts, "no" too
      {{{"NO_COLOR", ""}}, true},     // set but empty: as if unset
      {{{"TERM", "dumb"}}, false},
      {{{"TERM", "xterm-256color"}}, true},
      {{{"TERM", "dumber"}}, true},
      {{{"TERM", ""}}, true},
      {{{"NO_COLOR", ""}, {"TERM", "dumb"}}, false},
  };
  const std::string text = "\r\n\r\nERROR: Unable to locate file NOPE.DBF\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.variables));
    testing::MemoryPlatform t;
    t.console.terminal = true;
    for (const auto& [name, value] : c.variables) t.environment.set(name, value);
    EXPECT_EQ(run_program({"nope"}, t.platform()), 3);
    EXPECT_EQ(t.console.bytes, c.coloured ? kBrightWhite + text + kRestore : text);
  }
}

// The design's console lines end without a line end, as the DOS prompt
// supplied it; the run supplies it, and only then, so the shell's prompt
// starts on a line of its own.
TEST(RunProgram, EndsAnOpenConsoleLine) {
  const std::string question =
      "\r\nError TERM/2014  Create error: NODIR/OUT.TXT\r\n(DOS Error 3)"
      "\r\nQuit, Retry, Default? ";
  struct Case {
    std::string what;
    std::vector<std::string> words;
    std::vector<std::string> answers;
    int exit_code;
    std::string console;
  } cases[] = {
      {"a listing: nothing written, nothing to end", {"CUST"}, {}, 0, ""},
      {"the usage screen ends its line already", {}, {}, 0, testing::kUsageScreen},
      {"so does a table's message",
       {"nope"},
       {},
       3,
       "\r\n\r\nERROR: Unable to locate file NOPE.DBF\r\n"},
      {"a question answered with Default",
       {"CUST", "/oNODIR/OUT.TXT"},
       {"D"},
       0,
       question + "\r\n"},
      {"Quit's trace", {"CUST", "/oNODIR/OUT.TXT"}, {"Q"}, 1, "<trace>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool terminal : {false, true}) {
      testing::MemoryPlatform m;
      m.console.terminal = terminal;
      m.files.put("CUST.DBF", small_table());
      for (const std::string& a : c.answers) m.input.answers.push_back(a);
      EXPECT_EQ(run_program(c.words, m.platform()), c.exit_code);
      std::string console = m.console.bytes;
      if (terminal) {
        // The line end comes before the terminal's own colours are back.
        ASSERT_TRUE(console.starts_with(kBrightWhite) && console.ends_with(kRestore)) << console;
        console = console.substr(
            std::string(kBrightWhite).size(),
            console.size() - std::string(kBrightWhite).size() - std::string(kRestore).size());
      }
      if (c.console == "<trace>") {
        EXPECT_TRUE(console.starts_with(question)) << console;
        EXPECT_TRUE(std::regex_search(console, std::regex("Called from MAIN\\(\\d+\\)\r\n$")))
            << console;
      } else {
        EXPECT_EQ(console, c.console);
      }
    }
  }
}

// A platform whose console and standard output both write to `screen` as
// well, holding a Visual FoxPro table whose container is missing (a NOTE).
void share_screen(testing::MemoryPlatform& m, std::string& screen, bool console_terminal,
                  platform::StreamKind printer) {
  m.console.terminal = console_terminal;
  m.console.screen = &screen;
  m.printer.screen = &screen;
  m.platform().printer_kind = printer;
  m.files.put("DBASE_31.DBF", testing::read_host_file(
                                  testing::realworld("infused-dbf/spec/fixtures/dbase_31.dbf")));
}

// Standard output and standard error at terminals share a screen: a console
// line left open before the listing (a NOTE, a question answered with
// Default) is ended first, so the listing begins at column 1. Where either
// is no terminal, the streams keep the design's bytes and their order.
TEST(RunProgram, AListingAtTheConsolesTerminalBeginsOnALineOfItsOwn) {
  struct Case {
    std::string what;
    std::vector<std::string> words;
    std::vector<std::string> answers;
    std::string console_text;
  } cases[] = {
      {"a table's NOTE",
       {"DBASE_31", "/o"},
       {},
       "\r\nNOTE: DBASE_31.DBF: northwind.dbc, the table's database container: it is missing"},
      {"a question answered with Default",
       {"DBASE_31", "/oNODIR/OUT.TXT"},
       {"D"},
       "\r\nError TERM/2014  Create error: NODIR/OUT.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [console_terminal, printer] :
         {std::pair{true, platform::StreamKind::Terminal},
          std::pair{false, platform::StreamKind::Terminal},
          std::pair{true, platform::StreamKind::Pipe}}) {
      SCOPED_TRACE(console_terminal ? "console at a terminal" : "console in a file");
      testing::MemoryPlatform m;
      std::string screen;
      share_screen(m, screen, console_terminal, printer);
      m.environment.set("NO_COLOR", "1");
      for (const std::string& a : c.answers) m.input.answers.push_back(a);
      EXPECT_EQ(run_program(c.words, m.platform()), 0);
      ASSERT_NE(m.console.bytes.find(c.console_text), std::string::npos) << m.console.bytes;
      ASSERT_FALSE(m.printer.bytes.empty());
      // The console's bytes are the same either way: the run ends its open
      // line once, only earlier at a shared screen.
      EXPECT_FALSE(m.console.bytes.ends_with("\r\n\r\n")) << m.console.bytes;
      EXPECT_TRUE(m.console.bytes.ends_with("\r\n")) << m.console.bytes;
      const std::string before_listing = screen.substr(0, screen.find(m.printer.bytes));
      const bool same_screen = console_terminal && printer == platform::StreamKind::Terminal;
      EXPECT_EQ(before_listing, same_screen ? m.console.bytes
                                            : m.console.bytes.substr(0, m.console.bytes.size() - 2))
          << before_listing;
    }
  }
}

// The console's colour is for console texts: on a screen it shares with the
// listing, the terminal's own colours come back before the listing and the
// console's before the next console text.
TEST(RunProgram, AListingAtTheConsolesTerminalKeepsTheTerminalsColours) {
  const std::string note =
      "\r\nNOTE: DBASE_31.DBF: northwind.dbc, the table's database container: it is missing; its "
      "long names "
      "are not shown";
  const std::string error = "\r\n\r\nERROR: Unable to locate file NOPE.DBF\r\n";
  for (platform::StreamKind printer :
       {platform::StreamKind::Terminal, platform::StreamKind::Pipe}) {
    const bool same_screen = printer == platform::StreamKind::Terminal;
    SCOPED_TRACE(same_screen ? "a shared screen" : "a pipe");
    testing::MemoryPlatform m;
    std::string screen;
    share_screen(m, screen, true, printer);
    EXPECT_EQ(run_program({"DBASE_31", "NOPE", "/o"}, m.platform()), 3);
    ASSERT_FALSE(m.printer.bytes.empty());
    if (same_screen) {
      EXPECT_EQ(screen, kBrightWhite + note + "\r\n" + kRestore + m.printer.bytes + kBrightWhite +
                            error + kRestore);
    } else {
      EXPECT_EQ(m.console.bytes, kBrightWhite + note + error + kRestore);
    }
  }
}

// The version the build was made as, read from the project's CMake file.
std::string project_version() {
  std::ifstream cmake(std::string(KORVIDE_SOURCE_DIR) + "/CMakeLists.txt");
  std::stringstream text;
  text << cmake.rdbuf();
  std::smatch match;
  const std::string all = text.str();
  if (!std::regex_search(all, match, std::regex(R"(project\(korvide VERSION ([0-9.]+))")))
    return "?";
  return match[1];
}

TEST(RunProgram, HelpAndVersionGoToStandardOutputWhateverElseIsGiven) {
  const std::string version = "korvide " + project_version() + "\n";
  ASSERT_TRUE(std::regex_match(version, std::regex("korvide [0-9]+\\.[0-9]+\\.[0-9]+\n")));
  struct Case {
    std::vector<std::string> words;
    bool help;
  } cases[] = {
      {{"--help"}, true},
      {{"-h"}, true},
      {{"-?"}, true},
      {{"/?"}, true},
      {{"--version"}, false},
      // As any word: before the table, after it, among bad options.
      {{"CUST", "--help"}, true},
      {{"/x", "-h", "NOPE"}, true},
      {{"NOPE", "/oOUT.TXT", "--version"}, false},
      {{"--version", "--help"}, false},  // the first of them counts
      {{"-?", "--version"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    for (bool terminal : {false, true}) {
      testing::MemoryPlatform m;
      m.console.terminal = terminal;
      m.files.put("CUST.DBF", small_table());
      m.files.put("OUT.TXT", "keep");
      EXPECT_EQ(run_program(c.words, m.platform()), 0);
      EXPECT_EQ(m.console.bytes, "");  // no colour either
      if (c.help) {
        EXPECT_TRUE(m.printer.bytes.starts_with("Usage: korvide ")) << m.printer.bytes;
      } else {
        EXPECT_EQ(m.printer.bytes, version);
      }
      // Nothing else happened: no list file, no backup.
      EXPECT_EQ(m.files.paths(), (std::vector<std::string>{"CUST.DBF", "OUT.TXT"}));
    }
  }
}

// Every option that exists has its line, and so has every exit code; the
// lines fit a terminal of 80 columns.
TEST(RunProgram, HelpNamesEveryOptionAndExitCode) {
  testing::MemoryPlatform m;
  ASSERT_EQ(run_program({"--help"}, m.platform()), 0);
  const std::string help = m.printer.bytes;
  std::vector<std::string> lines;
  std::stringstream in(help);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.front().starts_with("Usage: korvide ")) << lines.front();
  EXPECT_EQ(lines.back(), "See korvide(1).");
  EXPECT_TRUE(help.ends_with("\n"));
  EXPECT_EQ(help.find('\r'), std::string::npos);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 79u) << line;
  auto line_starting = [&](const std::string& start) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.starts_with(start); });
  };
  for (const char* option :
       {"  /o", "  /n", "  /u", "  --cp437", "  /j, --json", "  --sql", "  /eNAME, --encoding=NAME",
        "  /d, --diff", "  -r, --recursive", "  --check", "  -h, --help", "  --version"})
    EXPECT_EQ(line_starting(option), 1) << option;
  for (const char* code : {"  0  ", "  1  ", "  2  ", "  3  ", "  4  ", "  5  "})
    EXPECT_EQ(line_starting(code), 1) << code;
  // The index formats, as the search takes them.
  EXPECT_NE(help.find("CDX, MDX, IDX, NDX, NTX"), std::string::npos) << help;
  EXPECT_NE(help.find("TABLE.CDX and TABLE.MDX"), std::string::npos) << help;
}

}  // namespace
}  // namespace korvide::run

#include "run/program.h"

#include <gtest/gtest.h>

#include "run/usage_screen.h"
#include "support/memory_platform.h"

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

}  // namespace
}  // namespace korvide::run

#include "run/parse_parm.h"

#include <gtest/gtest.h>

#include "platform/run_end.h"
#include "run/usage_screen.h"
#include "support/memory_platform.h"

namespace korvide::run {
namespace {

using testing::kUsageScreen;

using Console = testing::MemoryConsole;

using Text = std::optional<std::string>;
const Text none;

struct Parsed {
  Text table, list, index;
};

// A world in which "/srv/data" is a directory with a table and "/oLIST" a
// file in the root.
testing::MemoryFileSystem& world() {
  static testing::MemoryFileSystem files;
  static const bool made = [] {
    files.put("/srv/data/CUSTOMER.DBF", "");
    files.put("/oLIST", "");
    return true;
  }();
  (void)made;
  return files;
}

// Feeds the words to PARSE_PARM one by one, as MAIN does.
Parsed parse(const std::vector<Text>& words) {
  table::RunState state;
  Console console;
  for (const Text& w : words) PARSE_PARM(state, console, world(), w);
  EXPECT_EQ(console.bytes, "");
  return {state.CDBFFILE, state.CLISTFILE, state.CINDXSPEC};
}

TEST(ParseParm, TakesOptionsAndTheTableName) {
  struct Case {
    std::vector<Text> words;
    Text table, list, index;
  } cases[] = {
      {{none, none, none}, none, none, none},
      {{"/oOUT.TXT"}, none, "OUT.TXT", none},
      {{"-oOUT.TXT"}, none, "OUT.TXT", none},
      {{"/OOUT.TXT"}, none, "OUT.TXT", none},
      {{"-OOUT.TXT"}, none, "OUT.TXT", none},
      {{"/oout.txt"}, none, "out.txt", none},  // the value keeps its case
      {{"/o"}, none, "", none},                // an empty name, not no name
      {{"/o", "OUT.TXT"}, "OUT.TXT", "", none},
      {{"/nCUST"}, none, none, "CUST"},
      {{"-N"}, none, none, ""},
      {{"/oA", "/oB"}, none, "B", none},  // the last one counts
      {{"/oA", "cust.dbf", "/nX*"}, "cust.dbf", "A", "X*"},
      {{""}, "", none, none},                  // an empty word is a table name
      {{"ab/o"}, "ab/o", none, none},          // only the first character decides
      {{"..\\CUST"}, "..\\CUST", none, none},  // not cut here
      {{none, "CUST", none}, "CUST", none, none},
      // An absolute path is a table where a directory or file says so.
      {{"/srv/data/CUSTOMER", "/oOUT.TXT"}, "/srv/data/CUSTOMER", "OUT.TXT", none},
      {{"/o/srv/x.txt", "CUST"}, "CUST", "/srv/x.txt", none},  // no directory "/o"
      {{"/oLIST"}, "/oLIST", none, none},
      {{"-oOUT"}, none, "OUT", none},  // "-" always begins an option
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    const Parsed p = parse(c.words);
    EXPECT_EQ(p.table, c.table);
    EXPECT_EQ(p.list, c.list);
    EXPECT_EQ(p.index, c.index);
  }
}

TEST(ParseParm, TakesTheTextFormOptionInEitherCaseAndWithEitherLead) {
  struct Case {
    std::vector<Text> words;
    bool text_form;
    Text table;
  } cases[] = {
      {{"CUST"}, false, "CUST"},
      {{"/u", "CUST"}, true, "CUST"},
      {{"CUST", "-u"}, true, "CUST"},
      {{"/U"}, true, none},
      {{"-U", "/oOUT"}, true, none},
      {{"/u8"}, true, none},  // like /o and /n, the letter decides
      {{"u"}, false, "u"},    // no lead: a table name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    table::RunState state;
    Console console;
    for (const Text& w : c.words) PARSE_PARM(state, console, world(), w);
    EXPECT_EQ(console.bytes, "");
    EXPECT_EQ(state.LTEXT_FORM, c.text_form);
    EXPECT_EQ(state.CDBFFILE, c.table);
  }
}

TEST(ParseParm, RefusesUnknownOptionsAndASecondTableWithTheUsageScreen) {
  struct Case {
    std::vector<Text> words;
    std::string message;
  } cases[] = {
      {{"/x"}, "ERROR: Unknown option /x"},
      {{"-Xyz"}, "ERROR: Unknown option -X"},
      {{"-"}, "ERROR: Unknown option -"},
      {{"/"}, "ERROR: Unknown option /"},
      {{"//"}, "ERROR: Unknown option //"},
      {{"/srvx/data/CUSTOMER"}, "ERROR: Unknown option /s"},  // there is no directory "/srvx"
      {{"/O1", "/\x82"}, "ERROR: Unknown option /\x82"},
      {{"cust", "orders"}, "ERROR: Too many databases specified - \"CUST\" & \"ORDERS\""},
      {{"cust.dbf", "orders.dbf"},
       "ERROR: Too many databases specified - \"CUST.DBF\" & \"ORDERS.DBF\""},
      {{"cust", ""}, "ERROR: Too many databases specified - \"CUST\" & \"\""},
      {{"", "b\x84"}, "ERROR: Too many databases specified - \"\" & \"B\x84\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    table::RunState state;
    Console console;
    int exit_code = -1;
    try {
      for (const Text& w : c.words) PARSE_PARM(state, console, world(), w);
    } catch (const platform::RunEnded& end) {
      exit_code = end.exit_code;
    }
    EXPECT_EQ(exit_code, 2);
    EXPECT_EQ(console.bytes, "\r\n" + c.message + "\r\n" + kUsageScreen);
  }
}

TEST(ShowSynta, WritesSixteenLinesThatFitTheScreenAndEndsTheRun) {
  Console console;
  try {
    SHOW_SYNTA(console, 0);
    FAIL() << "the run went on";
  } catch (const platform::RunEnded& end) {
    EXPECT_EQ(end.exit_code, 0);
  }
  EXPECT_EQ(console.bytes, kUsageScreen);
  std::size_t lines = 0, longest = 0, start = 0;
  while ((start = console.bytes.find("\r\n", start)) != std::string::npos) {
    start += 2;
    const std::size_t end = std::min(console.bytes.find("\r\n", start), console.bytes.size());
    longest = std::max(longest, end - start);
    ++lines;
  }
  EXPECT_EQ(lines, 16u);
  EXPECT_EQ(longest, 62u);
}

}  // namespace
}  // namespace korvide::run

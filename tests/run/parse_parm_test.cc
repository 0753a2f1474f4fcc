#include "run/parse_parm.h"

#include <gtest/gtest.h>

#include "base/run_end.h"
#include "run/usage_screen.h"
#include "support/memory_platform.h"

namespace korvide::run {
namespace {

using testing::kUsageScreen;

using Console = testing::MemoryConsole;

using Text = std::optional<std::string>;
const Text none;

using Tables = std::vector<std::string>;

struct Parsed {
  Tables tables;
  Text list, index;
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
  Tables tables;
  Console console;
  for (const Text& w : words) PARSE_PARM(state, tables, console, world(), w);
  EXPECT_EQ(console.bytes, "");
  EXPECT_FALSE(state.CDBFFILE);  // set for each table later, not here
  return {tables, state.CLISTFILE, state.CINDXSPEC};
}

TEST(ParseParm, TakesOptionsAndTheTables) {
  struct Case {
    std::vector<Text> words;
    Tables tables;
    Text list, index;
  } cases[] = {
      {{none, none, none}, {}, none, none},
      {{"/oOUT.TXT"}, {}, "OUT.TXT", none},
      {{"-oOUT.TXT"}, {}, "OUT.TXT", none},
      {{"/OOUT.TXT"}, {}, "OUT.TXT", none},
      {{"-OOUT.TXT"}, {}, "OUT.TXT", none},
      {{"/oout.txt"}, {}, "out.txt", none},  // the value keeps its case
      {{"/o"}, {}, "", none},                // an empty name, not no name
      {{"/o", "OUT.TXT"}, {"OUT.TXT"}, "", none},
      {{"/nCUST"}, {}, none, "CUST"},
      {{"-N"}, {}, none, ""},
      {{"/oA", "/oB"}, {}, "B", none},  // the last one counts
      {{"/oA", "cust.dbf", "/nX*"}, {"cust.dbf"}, "A", "X*"},
      {{""}, {""}, none, none},                  // an empty word is a table name
      {{"ab/o"}, {"ab/o"}, none, none},          // only the first character decides
      {{"..\\CUST"}, {"..\\CUST"}, none, none},  // not cut here
      {{none, "CUST", none}, {"CUST"}, none, none},
      // Every other word is a table, in the order given.
      {{"cust", "orders"}, {"cust", "orders"}, none, none},
      {{"b.dbf", "/oX", "a", "", "b.dbf"}, {"b.dbf", "a", "", "b.dbf"}, "X", none},
      // An absolute path is a table where a directory or file says so.
      {{"/srv/data/CUSTOMER", "/oOUT.TXT"}, {"/srv/data/CUSTOMER"}, "OUT.TXT", none},
      {{"/o/srv/x.txt", "CUST"}, {"CUST"}, "/srv/x.txt", none},  // no directory "/o"
      {{"/oLIST"}, {"/oLIST"}, none, none},
      {{"-oOUT"}, {}, "OUT", none},  // "-" always begins an option
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    const Parsed p = parse(c.words);
    EXPECT_EQ(p.tables, c.tables);
    EXPECT_EQ(p.list, c.list);
    EXPECT_EQ(p.index, c.index);
  }
}

TEST(ParseParm, TakesTheTextFormOptionInEitherCaseAndWithEitherLead) {
  struct Case {
    std::vector<Text> words;
    bool text_form;
    Tables tables;
    bool cp437 = false;
  } cases[] = {
      {{"CUST"}, false, {"CUST"}},
      {{"/u", "CUST"}, true, {"CUST"}},
      {{"CUST", "-u"}, true, {"CUST"}},
      {{"/U"}, true, {}},
      {{"-U", "/oOUT"}, true, {}},
      {{"/u8"}, true, {}},    // like /o and /n, the letter decides
      {{"u"}, false, {"u"}},  // no lead: a table name
      // --cp437 is read as a whole word; of it and /u the last one counts.
      {{"CUST", "--cp437"}, false, {"CUST"}, true},
      {{"/u", "--cp437"}, false, {}, true},
      {{"--cp437", "-u"}, true, {}, false},
      {{"cp437"}, false, {"cp437"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    table::RunState state;
    Tables tables;
    Console console;
    for (const Text& w : c.words) PARSE_PARM(state, tables, console, world(), w);
    EXPECT_EQ(console.bytes, "");
    EXPECT_EQ(state.LTEXT_FORM, c.text_form);
    EXPECT_EQ(state.LCP437, c.cp437);
    EXPECT_EQ(tables, c.tables);
  }
}

TEST(ParseParm, RefusesUnknownOptionsWithTheUsageScreen) {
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
      {{"cust", "orders", "-q"}, "ERROR: Unknown option -q"},
      {{"--cp437x"}, "ERROR: Unknown option --cp437x"},
      {{"--CP437"}, "ERROR: Unknown option --CP437"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    table::RunState state;
    Tables tables;
    Console console;
    int exit_code = -1;
    try {
      for (const Text& w : c.words) PARSE_PARM(state, tables, console, world(), w);
    } catch (const base::RunEnded& end) {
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
  } catch (const base::RunEnded& end) {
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

// Whole runs on the in-memory platform where the table, its memo file or an
// index file is held by another program, may only be read, or cannot be
// opened at all: the exact console text, the answers given, the exit code,
// and the files left behind.
#include <gtest/gtest.h>

#include "reliability/fixtures.h"
#include "support/table_findings.h"

namespace korvide::testing::reliability {
namespace {

std::size_t creates(const ForwardingFileSystem& calls) {
  std::size_t n = 0;
  for (const FileEvent& e : calls.events()) n += e.kind == FileEvent::Kind::Create;
  return n;
}

// Held by another program: never put to the user. The run ends with the
// program's own message; the backup of an old listing has been made, and
// no list file is written.
TEST(HeldFiles, HeldTableOrMemoEndsWithUnableToOpenAndWritesNoListFile) {
  struct Case {
    const char* what;
    WorldSetup setup;
    const char* held;
  } cases[] = {
      {"table beside a CDX", cdx_world, "CUST.DBF"},
      {"table beside an IDX", idx_world, "CUST.DBF"},
      {"table beside an NTX", ntx_world, "CUST.DBF"},
      {"FPT memo", memo_world, "CUST.FPT"},
      {"DBT memo", ntx_memo_world, "CUST.DBT"},
      {"table with a DBT memo", ntx_memo_world, "CUST.DBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramWorld w;
    c.setup(w.files());
    w.files().put("CUST.STR", "an earlier listing");
    w.calls().refuse_opens(c.held, 32);
    EXPECT_EQ(w.run({"CUST"}), 4);
    EXPECT_EQ(w.console(), kOpenMessage);
    EXPECT_EQ(w.questions(), 0u);
    EXPECT_EQ(creates(w.calls()), 0u);
    // Nothing is changed: the earlier listing keeps its name.
    EXPECT_EQ(w.file("CUST.STR"), "an earlier listing");
    EXPECT_FALSE(w.files().holds("CUST.Bak"));
    EXPECT_EQ(w.touched(kCustOwn), "");
  }
}

// A held index is left out without a question, but a notice names it: the
// listing is the one the table would have without that file.
TEST(HeldFiles, HeldIndexIsSimplyNotAttached) {
  for (const NamedWorld& world : every_index_kind()) {
    SCOPED_TRACE(world.what);
    ProgramWorld w;
    world.setup(w.files());
    w.calls().refuse_opens(world.index, 32);
    EXPECT_EQ(w.run({"CUST"}), 0);
    EXPECT_EQ(w.console(), "\r\nNOTE: " + std::string(world.index) +
                               " is held by another program; its orders are not listed" +
                               kRunEndsTheLine);
    EXPECT_TRUE(
        same_listing(undisturbed_listing(without(world.setup, world.index)), w.file("CUST.STR")));
    EXPECT_EQ(w.touched(kCustOwn), "");
  }

  // One held file among several: the others are still listed.
  const WorldSetup three_cdx = [](MemoryFileSystem& files) {
    cdx_world(files);
    files.put("ARCH.CDX", CdxBuilder().tag("OLDNAME", "name").build());
    files.put("ZIP.CDX", CdxBuilder().tag("ZIP", "zip").build());
  };
  ProgramWorld w;
  three_cdx(w.files());
  w.calls().refuse_opens("ARCH.CDX", 32);
  EXPECT_EQ(w.run({"CUST", "/n*.CDX"}), 0);
  EXPECT_EQ(
      testing::without_table_findings(w.console()),
      "\r\nNOTE: ARCH.CDX is held by another program; its orders are not listed" + kRunEndsTheLine);
  const std::string expected =
      undisturbed_listing(without(three_cdx, "ARCH.CDX"), {"CUST", "/n*.CDX"});
  EXPECT_TRUE(same_listing(expected, w.file("CUST.STR")));
  EXPECT_NE(expected.find("ZIP"), std::string::npos);
  EXPECT_EQ(w.touched(kCustOwn), "");
}

// Files that may be read but not written are listed all the same, and
// nothing is ever written to them.
TEST(ReadOnlyFiles, AreListedAsIfWritable) {
  for (const NamedWorld& world : every_index_kind()) {
    SCOPED_TRACE(world.what);
    ProgramWorld w;
    world.setup(w.files());
    for (const std::string& path : w.files().paths()) {
      w.files().put(path, *w.files().contents(path), {1996, 3, 15}, "14:05:32", true);
    }
    EXPECT_EQ(w.run({"CUST"}), 0);
    EXPECT_EQ(w.console(), "");
    EXPECT_TRUE(same_listing(undisturbed_listing(world.setup), w.file("CUST.STR")));
    EXPECT_EQ(w.touched(kCustOwn), "");
  }
}

// The table cannot be opened at all (5: access denied; 2: gone between the
// existence test and the open).
class TableOpenRefused : public ::testing::TestWithParam<int> {
 protected:
  std::string message(const char* driver) const {
    return std::string("Error ") + driver + "/1001  Open error: CUST.DBF";
  }
};

TEST_P(TableOpenRefused, QuitEndsTheRunBeforeAnyListFile) {
  const int error = GetParam();
  for (const NamedWorld& world : every_index_kind()) {
    SCOPED_TRACE(world.what);
    const char* driver = std::string(world.what) == "NTX" ? "DBFNTX" : "DBFCDX";
    ProgramWorld w;
    world.setup(w.files());
    w.calls().refuse_opens("CUST.DBF", error);
    w.answers({"q"});
    EXPECT_EQ(w.run({"CUST"}), 1);
    EXPECT_EQ(w.console_text(),
              asked(message(driver), error, "Quit, Retry, Default") +
                  quit_trace(message(driver), error, {"TABLE_OPEN", "OPENFILE", "MAIN"}));
    EXPECT_EQ(creates(w.calls()), 0u);
    EXPECT_FALSE(w.files().holds("CUST.STR"));
    EXPECT_EQ(w.touched(kCustOwn), "");
  }
}

TEST_P(TableOpenRefused, RetryAfterTheCauseIsGoneListsAsUsual) {
  const int error = GetParam();
  for (const NamedWorld& world : every_index_kind()) {
    SCOPED_TRACE(world.what);
    const char* driver = std::string(world.what) == "NTX" ? "DBFNTX" : "DBFCDX";
    ProgramWorld w;
    world.setup(w.files());
    w.calls().refuse_opens("CUST.DBF", error);
    w.answer("R");  // still refused: the open fails anew and is put anew
    w.answer("r", [&] { w.calls().clear_faults("CUST.DBF"); });
    EXPECT_EQ(w.run({"CUST"}), 0);
    const std::string report = asked(message(driver), error, "Quit, Retry, Default");
    EXPECT_EQ(w.console(), report + report + kRunEndsTheLine);
    EXPECT_TRUE(same_listing(undisturbed_listing(world.setup), w.file("CUST.STR")));
    EXPECT_EQ(w.touched(kCustOwn), "");
  }
}

// Default gives the open up and the run goes on without a table: every
// order operation meets "Workarea not in use" (Quit or Default), and the
// listing shows a table of nothing.
TEST_P(TableOpenRefused, DefaultGoesOnWithoutATable) {
  const int error = GetParam();
  struct Case {
    WorldSetup setup;
    const char* driver;
    int order_reports;  // ORDER_ADD calls, then the index count's ORDER_KEY
  } cases[] = {
      {cdx_world, "DBFCDX", 2},  // ORDER_ADD of CUST (the CDX exists), ORDER_KEY
      {idx_world, "DBFCDX", 2},  // ORDER_ADD of CUST.IDX, ORDER_KEY
      {ntx_world, "DBFNTX", 2},  // ORDER_ADD of CUST.NTX, ORDER_KEY
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.driver);
    ProgramWorld w;
    c.setup(w.files());
    w.calls().refuse_opens("CUST.DBF", error);
    w.answers({"D", "D", "D"});
    EXPECT_EQ(w.run({"CUST"}), 0);
    std::string expected = asked(message(c.driver), error, "Quit, Retry, Default");
    for (int i = 0; i < c.order_reports; ++i) {
      expected += asked("Error DBCMD/2001  Workarea not in use", std::nullopt, "Quit, Default");
    }
    EXPECT_EQ(w.console(), expected + kRunEndsTheLine);
    EXPECT_EQ(w.questions(), 1u + c.order_reports);
    const std::string listing = w.file("CUST.STR").value_or("");
    // One page of a table with no alias, no fields and no records, closed
    // by the final form feed.
    EXPECT_EQ(listing.find("\f\r"), std::string::npos);
    EXPECT_TRUE(listing.ends_with("\f"));
    EXPECT_NE(listing.find(" .DBF "), std::string::npos);
    EXPECT_NE(listing.find("# of Records 0 "), std::string::npos);
    EXPECT_NE(listing.find("Header Size 0 "), std::string::npos);
    EXPECT_NE(listing.find("Record Size 0 "), std::string::npos);
    EXPECT_EQ(w.touched(kCustOwn), "");
  }
}

INSTANTIATE_TEST_SUITE_P(DosErrors, TableOpenRefused, ::testing::Values(5, 2),
                         [](const auto& info) { return "Error" + std::to_string(info.param); });

// An index file refused for another reason than sharing: Quit, Retry and
// Default are offered.
TEST(IndexOpenRefused, RetryAttachesItAndDefaultLeavesItOut) {
  struct Case {
    const char* what;
    WorldSetup setup;
    std::vector<std::string> words;
    const char* refused;
    const char* message;
  } cases[] = {
      {"further CDX",
       [](MemoryFileSystem& files) {
         cdx_world(files);
         files.put("ARCH.CDX", CdxBuilder().tag("OLDNAME", "name").build());
       },
       {"CUST", "/n*.CDX"},
       "ARCH.CDX",
       "Error DBFCDX/1003  Open error: ARCH.CDX"},
      {"NTX", ntx_world, {"CUST"}, "CUST.NTX", "Error DBFNTX/1003  Open error: CUST.NTX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      ProgramWorld w;
      c.setup(w.files());
      w.calls().refuse_opens(c.refused, 5);
      w.answer("R", [&] { w.calls().clear_faults(c.refused); });
      EXPECT_EQ(w.run(c.words), 0);
      EXPECT_EQ(w.console(), asked(c.message, 5, "Quit, Retry, Default") + kRunEndsTheLine);
      EXPECT_TRUE(same_listing(undisturbed_listing(c.setup, c.words), w.file("CUST.STR")));
      EXPECT_EQ(w.touched(kCustOwn), "");
    }
    {
      ProgramWorld w;
      c.setup(w.files());
      w.calls().refuse_opens(c.refused, 5);
      w.answers({"d"});
      EXPECT_EQ(w.run(c.words), 0);
      EXPECT_EQ(w.console(), asked(c.message, 5, "Quit, Retry, Default") + kRunEndsTheLine);
      EXPECT_TRUE(same_listing(undisturbed_listing(without(c.setup, c.refused), c.words),
                               w.file("CUST.STR")));
      EXPECT_EQ(w.touched(kCustOwn), "");
    }
    {
      ProgramWorld w;
      c.setup(w.files());
      w.calls().refuse_opens(c.refused, 5);
      EXPECT_EQ(w.run(c.words), 1);  // no answer at all: the end of input is Quit
      EXPECT_EQ(w.console_text(), asked(c.message, 5, "Quit, Retry, Default") +
                                      quit_trace(c.message, 5, {"ORDER_ADD", "OPENFILE", "MAIN"}));
      EXPECT_FALSE(w.files().holds("CUST.STR"));
      EXPECT_EQ(w.touched(kCustOwn), "");
    }
  }
}

}  // namespace
}  // namespace korvide::testing::reliability

// Whole runs where the list file cannot be created, or where the disk fills
// up in the middle of the listing: what the user is asked, what each answer
// leaves in the list file, and that nothing else is touched.
#include <gtest/gtest.h>

#include "base/dos_error.h"
#include "reliability/fixtures.h"
#include "support/earlier_output.h"
#include "support/table_findings.h"

namespace korvide::testing::reliability {
namespace {

// Two pages: 110 fields do not fit the first, so a page eject falls in the
// middle of the listing.
void long_world_as(MemoryFileSystem& files, const std::string& name) {
  DbfBuilder table;
  for (int i = 1; i <= 110; ++i) table.field("F" + std::to_string(1000 + i).substr(1), 'C', 10);
  table.records(2).put(files, name);
  files.put(name + ".CDX", customer_cdx());
}

void long_world(MemoryFileSystem& files) { long_world_as(files, "CUST"); }

// The listing is refused at the create. Retry after the cause is gone
// writes the whole listing; Default sends it to the standard printer
// device; Quit leaves no list file. An earlier listing is in its backup in
// every case.
struct CreateRefusal {
  const char* what;
  std::vector<std::string> words;
  std::string list_file;
  OwnFiles own;
  std::function<void(ProgramWorld&)> cause;   // makes the create fail
  std::function<void(ProgramWorld&)> remove;  // takes the cause away
  int dos_error;
};

std::vector<CreateRefusal> create_refusals() {
  return {
      {"access denied",
       {"CUST"},
       "CUST.STR",
       kCustOwn,
       [](ProgramWorld& w) { w.calls().refuse_creates("CUST.STR", base::dos::kAccessDenied); },
       [](ProgramWorld& w) { w.calls().clear_faults("CUST.STR"); },
       5},
      {"disk full at the create",
       {"CUST"},
       "CUST.STR",
       kCustOwn,
       [](ProgramWorld& w) { w.calls().refuse_creates("CUST.STR", base::dos::kDiskFull); },
       [](ProgramWorld& w) { w.calls().clear_faults("CUST.STR"); },
       39},
      {"directory that is not there",
       {"CUST", "/oLISTS/CUST.TXT"},
       "LISTS/CUST.TXT",
       {"LISTS/CUST.TXT", "LISTS/CUST.Bak"},
       [](ProgramWorld&) {},
       [](ProgramWorld& w) { w.files().put_directory("LISTS"); },
       3},
  };
}

std::string create_message(const CreateRefusal& c) {
  return "Error TERM/2014  Create error: " + c.list_file;
}

TEST(ListFileCreate, RetryAfterTheCauseIsRemovedWritesTheWholeListing) {
  const std::string expected = undisturbed_listing(cdx_world);
  for (const CreateRefusal& c : create_refusals()) {
    SCOPED_TRACE(c.what);
    ProgramWorld w;
    cdx_world(w.files());
    c.cause(w);
    w.answer("R");  // the cause is still there: refused again
    w.answer("R", [&] { c.remove(w); });
    EXPECT_EQ(w.run(c.words), 0);
    const std::string report = asked(create_message(c), c.dos_error, "Quit, Retry, Default");
    EXPECT_EQ(w.console(), report + report + kRunEndsTheLine);
    EXPECT_TRUE(same_listing(expected, w.file(c.list_file)));
    EXPECT_EQ(w.printer(), "");
    EXPECT_EQ(w.touched(c.own), "");
  }
}

TEST(ListFileCreate, DefaultSendsTheListingToTheStandardPrinterDevice) {
  const std::string expected = undisturbed_listing(cdx_world);
  for (const CreateRefusal& c : create_refusals()) {
    SCOPED_TRACE(c.what);
    ProgramWorld w;
    cdx_world(w.files());
    c.cause(w);
    w.answers({"D"});
    EXPECT_EQ(w.run(c.words), 0);
    EXPECT_EQ(w.console(),
              asked(create_message(c), c.dos_error, "Quit, Retry, Default") + kRunEndsTheLine);
    EXPECT_TRUE(same_listing(expected, w.printer()));
    EXPECT_FALSE(w.files().holds(c.list_file));
    EXPECT_EQ(w.touched(c.own), "");
  }
}

TEST(ListFileCreate, QuitLeavesNoListFileAndTheEarlierOneInItsBackup) {
  ProgramWorld w;
  cdx_world(w.files());
  w.files().put("CUST.STR", "an earlier listing");
  w.calls().refuse_creates("CUST.STR", 5);
  w.answers({"Q"});
  EXPECT_EQ(w.run({"CUST"}), 1);
  const std::string message = "Error TERM/2014  Create error: CUST.STR";
  EXPECT_EQ(w.console_text(),
            asked(message, 5, "Quit, Retry, Default") + quit_trace(message, 5, {"MAIN"}));
  // Nothing is changed: the earlier listing keeps its name.
  EXPECT_EQ(w.file("CUST.STR"), "an earlier listing");
  EXPECT_FALSE(w.files().holds("CUST.Bak"));
  EXPECT_EQ(w.printer(), "");
  EXPECT_EQ(w.touched(kCustOwn), "");
}

// ---- a batch into one list file ----

// Quit at a failed write ends that table's listing, and what it wrote is
// taken back out: the list file holds the whole listings of the tables
// listed, and nothing of the one given up, wherever in the batch it falls.
TEST(OneListFile, ATableGivenUpLeavesNoPartOfItsListing) {
  const WorldSetup batch = [](MemoryFileSystem& files) {
    cdx_world(files);
    customers().put(files, "MORE");
    long_world_as(files, "LONG");
  };
  const std::string cust = undisturbed_listing(batch, {"CUST", "/oONE.TXT"}, "ONE.TXT");
  const std::string more = undisturbed_listing(batch, {"MORE", "/oONE.TXT"}, "ONE.TXT");
  // How many writes each listing takes, so that a fault can fall in a given one.
  const auto writes_of = [&](const std::vector<std::string>& words) {
    ProgramWorld w;
    batch(w.files());
    EXPECT_EQ(w.run(words), 0);
    return w.calls().count(Call::Write, "ONE.TXT");
  };
  const int cust_writes = writes_of({"CUST", "/oONE.TXT"});
  const int long_writes = writes_of({"LONG", "/oONE.TXT"});
  ASSERT_GT(long_writes, 1);  // a page eject: its first page is written before the second
  struct Case {
    const char* what;
    std::vector<std::string> words;
    int failing_write;  // counted from 1 among the writes to ONE.TXT
    std::string listed;
  };
  const Case cases[] = {
      {"the first table", {"CUST", "MORE", "/oONE.TXT"}, 1, more},
      {"the middle table, at its first write",
       {"CUST", "LONG", "MORE", "/oONE.TXT"},
       cust_writes + 1,
       cust + more},
      {"the middle table, after its first page",
       {"CUST", "LONG", "MORE", "/oONE.TXT"},
       cust_writes + 2,
       cust + more},
      {"the last table", {"CUST", "LONG", "/oONE.TXT"}, cust_writes + long_writes, cust},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramWorld w;
    batch(w.files());
    w.files().put("ONE.TXT", earlier_listing("before"));
    w.calls().fail({Call::Write, "ONE.TXT", c.failing_write, 1, 0});
    w.answers({"Q"});
    EXPECT_EQ(w.run(c.words), 1);
    EXPECT_NE(w.console().find("Error TERM/0  Print error"), std::string::npos) << w.console();
    EXPECT_TRUE(same_listing(c.listed, w.file("ONE.TXT")));
    EXPECT_EQ(w.file("ONE.Bak"), earlier_listing("before"));
    EXPECT_EQ(w.touched(OwnFiles{"ONE.TXT", "ONE.Bak"}), "");
  }
}

// ---- the disk fills up during the listing ----

TEST(DiskFull, LongWorldHasAPageEject) {
  const std::string listing = undisturbed_listing(long_world);
  EXPECT_NE(listing.find("\f\r"), std::string::npos);
}

// Limits at which the list file stops taking bytes. The listing reaches the
// file a page at a time, but a failure must fall on the piece it would have
// fallen on had each piece been written alone, at every piece boundary: so
// every byte of a one-page listing, and for a longer one every byte near its
// page ejects and every line end, since what lies between is more of the
// same pieces.
std::vector<std::size_t> cut_points(const WorldSetup& setup) {
  const std::string listing = undisturbed_listing(setup);
  std::vector<std::size_t> ejects;
  for (std::size_t at = listing.find("\f\r"); at != std::string::npos;
       at = listing.find("\f\r", at + 1)) {
    ejects.push_back(at);
  }
  std::vector<std::size_t> cuts;
  for (std::size_t cut = 0; cut < listing.size(); ++cut) {
    bool wanted = ejects.empty();
    for (std::size_t eject : ejects) wanted = wanted || (cut + 200 > eject && cut < eject + 200);
    // At a line end's first byte, its second, and the byte after it.
    for (std::size_t back = 0; back <= std::min(cut, std::size_t{2}); ++back)
      wanted = wanted || listing.compare(cut - back, 2, "\r\n") == 0;
    if (wanted) cuts.push_back(cut);
  }
  return cuts;
}

const std::string kPrintError = "Error TERM/0  Print error";

TEST(DiskFull, QuitRemovesTheNewListingThatHeldTheBytesTakenBeforeTheFailure) {
  for (const WorldSetup& setup : {WorldSetup(cdx_world), WorldSetup(long_world)}) {
    const std::string whole = undisturbed_listing(setup);
    const std::vector<std::size_t> cuts = cut_points(setup);
    ASSERT_GE(cuts.size(), 500u);
    for (std::size_t cut : cuts) {
      SCOPED_TRACE("disk full after " + std::to_string(cut) + " bytes");
      ProgramWorld w;
      setup(w.files());
      w.calls().limit_writes("CUST.STR", cut);
      // The new listing goes as far as the disk took it, and no further;
      // Quit then removes it and the list file is never made.
      std::optional<std::string> at_question;
      w.answer("Q", [&] { at_question = w.temporary_beside("CUST.STR"); });
      ASSERT_EQ(w.run({"CUST"}), 1);
      ASSERT_EQ(at_question, whole.substr(0, cut));
      const std::string text = testing::without_table_findings(w.console_text());
      const std::string report = asked(kPrintError, 39, "Quit, Retry");
      EXPECT_TRUE(
          text.starts_with(report + "\r\n" + kPrintError + " (DOS Error 39) \r\nCalled from "))
          << text;
      EXPECT_TRUE(text.ends_with("\r\nCalled from LIST_DBF(n)\r\nCalled from MAIN(n)\r\n")) << text;
      ASSERT_EQ(w.file("CUST.STR"), std::nullopt);
      EXPECT_EQ(w.touched(kCustOwn), "");
    }
  }
}

TEST(DiskFull, RetryAfterSpaceIsFreedResumesToTheUndisturbedListing) {
  for (const WorldSetup& setup : {WorldSetup(cdx_world), WorldSetup(long_world)}) {
    const std::string whole = undisturbed_listing(setup);
    for (std::size_t cut : cut_points(setup)) {
      SCOPED_TRACE("disk full after " + std::to_string(cut) + " bytes");
      ProgramWorld w;
      setup(w.files());
      w.calls().limit_writes("CUST.STR", cut);
      w.answer("R");  // nothing freed yet: the write fails again at once
      w.answer("r", [&] { w.calls().clear_faults("CUST.STR"); });
      ASSERT_EQ(w.run({"CUST"}), 0);
      const std::string report = asked(kPrintError, 39, "Quit, Retry");
      EXPECT_EQ(testing::without_table_findings(w.console()), report + report + kRunEndsTheLine);
      ASSERT_TRUE(same_listing(whole, w.file("CUST.STR")));
      EXPECT_EQ(w.touched(kCustOwn), "");
    }
  }
}

// Where the failure falls decides the procedures on the trace.
TEST(DiskFull, TraceNamesTheProcedureThatWasWriting) {
  struct Case {
    std::size_t cut;
    std::vector<std::string> procedures;
  } cases[] = {
      {0, {"TOP_PAGE", "LIST_DBF", "MAIN"}},
      {1000, {"BLANK_LINE", "LIST_DBF", "MAIN"}},
      {700, {"PRINT_FIEL", "LIST_DBF", "MAIN"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cut);
    ProgramWorld w;
    cdx_world(w.files());
    w.calls().limit_writes("CUST.STR", c.cut);
    EXPECT_EQ(w.run({"CUST"}), 1);  // no answer: the end of input is Quit
    EXPECT_EQ(w.console_text(),
              asked(kPrintError, 39, "Quit, Retry") + quit_trace(kPrintError, 39, c.procedures));
  }
}

// The system's own reason for a refused write is what the user sees; a
// standard output that was closed at start refuses every byte as an invalid
// handle, while a list file of its own is written as ever.
TEST(PrintError, ShowsTheSystemsCodeAndAClosedStandardOutputIsAnInvalidHandle) {
  struct Case {
    const char* what;
    std::vector<std::string> words;
    int write_error;  // of CUST.STR at its first byte; 0: none
    bool output_closed;
    int shown;  // 0: the run lists undisturbed
  };
  const Case cases[] = {
      {"disk full", {"CUST"}, base::dos::kDiskFull, false, 39},
      {"general failure", {"CUST"}, base::dos::kGeneralFailure, false, 31},
      {"invalid handle", {"CUST"}, base::dos::kInvalidHandle, false, 6},
      {"closed output, listing sent there", {"CUST", "/o"}, 0, true, 6},
      {"closed output, listing to its file", {"CUST"}, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramWorld w;
    cdx_world(w.files());
    if (c.write_error) {
      w.calls().limit_writes("CUST.STR", 0, c.write_error);
    }
    if (c.output_closed) w.set_printer_kind(platform::StreamKind::ClosedAtStart);
    w.answer("R");
    if (c.shown == 0) {
      EXPECT_EQ(w.run(c.words), 0);
      EXPECT_EQ(w.console(), "");
      EXPECT_TRUE(same_listing(undisturbed_listing(cdx_world), w.file("CUST.STR")));
      continue;
    }
    EXPECT_EQ(w.run(c.words), 1);
    const std::string report = asked(kPrintError, c.shown, "Quit, Retry");
    EXPECT_EQ(w.console_text(),
              report + report + quit_trace(kPrintError, c.shown, {"TOP_PAGE", "LIST_DBF", "MAIN"}));
    EXPECT_EQ(w.printer(), "");
    EXPECT_EQ(w.touched(kCustOwn), "");
  }
}

}  // namespace
}  // namespace korvide::testing::reliability

// Whole runs where something other than an earlier listing stands under the
// list file's name or its backup name: a table's own backup (a DBF), a
// user's text, a second name of an input, a rename the system refuses.
// Nothing of the user's is erased or emptied; an earlier listing replaced
// without a backup is named in a notice, and a list file that is neither
// an earlier listing nor can be backed up is refused as "file exists".
#include <gtest/gtest.h>

#include "base/dos_error.h"
#include "reliability/fixtures.h"
#include "support/earlier_output.h"

namespace korvide::testing::reliability {
namespace {

const std::string kEarlier = testing::earlier_listing("an earlier listing");

std::string replaced(const std::string& list_file, const std::string& why) {
  return "\r\nNOTE: " + list_file + " is replaced without a backup: " + why;
}

struct BackupCase {
  const char* what;
  WorldSetup setup;  // on top of cdx_world
  std::optional<CallFault> fault;
  std::vector<std::string> words;
  std::vector<std::string> answers;
  int exit_code;
  std::string console;      // as console_text() gives it
  std::string list_file;    // holds the listing afterwards; "" for none
  bool listing_on_printer;  // Default sent it to standard output
  // What the run may ask to write, erase or rename (refused requests
  // included); `kept` and every other file show that nothing changed.
  OwnFiles own;
  std::map<std::string, std::string> kept;  // files that end with these bytes
};

std::vector<BackupCase> backup_cases() {
  const std::string table_backup = customers().bytes();
  const std::string create_error = "Error TERM/2014  Create error: ";
  return {
      {"a table's backup under the backup name",
       [=](MemoryFileSystem& f) {
         f.put("CUST.STR", kEarlier);
         f.put("CUST.Bak", table_backup);
       },
       std::nullopt,
       {"CUST"},
       {},
       0,
       replaced("CUST.STR", "CUST.Bak is not an earlier listing and is kept") + kRunEndsTheLine,
       "CUST.STR",
       false,
       {"CUST.STR"},
       {{"CUST.Bak", table_backup}}},
      {"a user's text under the backup name of the second run's list file",
       [](MemoryFileSystem& f) {
         f.put("NOTES.TXT", kEarlier);
         f.put("NOTES.Bak", "my own notes");
       },
       std::nullopt,
       {"CUST", "/oNOTES.TXT"},
       {},
       0,
       replaced("NOTES.TXT", "NOTES.Bak is not an earlier listing and is kept") + kRunEndsTheLine,
       "NOTES.TXT",
       false,
       {"NOTES.TXT"},
       {{"NOTES.Bak", "my own notes"}}},
      {"a user's text as the list file and under its backup name: Default",
       [](MemoryFileSystem& f) {
         f.put("NOTES.TXT", "my notes");
         f.put("NOTES.Bak", "my older notes");
       },
       std::nullopt,
       {"CUST", "/oNOTES.TXT"},
       {"D"},
       0,
       asked(create_error + "NOTES.TXT", 80, "Quit, Retry, Default") + kRunEndsTheLine,
       "",
       true,
       {"NOTES.TXT", "NOTES.Bak"},
       {{"NOTES.TXT", "my notes"}, {"NOTES.Bak", "my older notes"}}},
      {"a user's text as its own backup name: Quit",
       [](MemoryFileSystem& f) { f.put("NOTES.BAK", "my notes"); },
       std::nullopt,
       {"CUST", "/oNOTES.BAK"},
       {"Q"},
       1,
       asked(create_error + "NOTES.BAK", 80, "Quit, Retry, Default") +
           quit_trace(create_error + "NOTES.BAK", 80, {"MAIN"}),
       "",
       false,
       {"NOTES.BAK"},
       {{"NOTES.BAK", "my notes"}}},
      {"a hard link to the table, a directory under the backup name",
       [](MemoryFileSystem& f) {
         f.link("CUST.DBF", "CUST.STR");
         f.put_directory("CUST.Bak");
       },
       std::nullopt,
       {"CUST"},
       {"R", "D"},
       0,
       asked(create_error + "CUST.STR", 5, "Quit, Retry, Default") +
           asked(create_error + "CUST.STR", 5, "Quit, Retry, Default") + kRunEndsTheLine,
       "",
       true,
       {"CUST.STR", "CUST.Bak"},
       {}},
      {"a link to the index under its own backup name",
       [](MemoryFileSystem& f) { f.link("CUST.CDX", "LINK.BAK"); },
       std::nullopt,
       {"CUST", "/oLINK.BAK"},
       {"D"},
       0,
       asked(create_error + "LINK.BAK", 5, "Quit, Retry, Default") + kRunEndsTheLine,
       "",
       true,
       {"LINK.BAK"},
       {}},
      {"the rename refused by the system",
       [](MemoryFileSystem& f) { f.put("CUST.STR", kEarlier); },
       CallFault{Call::Rename, "CUST.STR", 1, 0, base::dos::kAccessDenied},
       {"CUST"},
       {},
       0,
       replaced("CUST.STR", "it cannot be renamed to CUST.Bak") + kRunEndsTheLine,
       "CUST.STR",
       false,
       {"CUST.STR", "CUST.Bak"},
       {}},
      {"an older listing that cannot be erased",
       [](MemoryFileSystem& f) {
         f.put("CUST.STR", kEarlier);
         f.put("CUST.Bak", kEarlier + " too");
       },
       CallFault{Call::Erase, "CUST.Bak", 1, 0, base::dos::kAccessDenied},
       {"CUST"},
       {},
       0,
       replaced("CUST.STR", "the older backup CUST.Bak cannot be erased") + kRunEndsTheLine,
       "CUST.STR",
       false,
       {"CUST.STR", "CUST.Bak"},
       {{"CUST.Bak", kEarlier + " too"}}},
      {"no table: nothing is replaced, so nothing is said",
       [](MemoryFileSystem& f) {
         f.put("CUST.STR", kEarlier);
         f.put("CUST.Bak", "mine");
       },
       std::nullopt,
       {"NOPE", "/oCUST.STR"},
       {},
       3,
       "\r\n\r\nERROR: Unable to locate file NOPE.DBF\r\n",
       "",
       false,
       {},
       {{"CUST.STR", kEarlier}, {"CUST.Bak", "mine"}}},
  };
}

TEST(BackupRules, NothingButAnEarlierListingIsErasedOrEmptied) {
  const std::string listing = undisturbed_listing(cdx_world);
  for (const BackupCase& c : backup_cases()) {
    SCOPED_TRACE(c.what);
    ProgramWorld w;
    cdx_world(w.files());
    c.setup(w.files());
    if (c.fault) w.calls().fail(*c.fault);
    for (const std::string& answer : c.answers) w.answer(answer);
    EXPECT_EQ(w.run(c.words), c.exit_code);
    EXPECT_EQ(w.console_text(), c.console);
    if (!c.list_file.empty()) {
      EXPECT_TRUE(same_listing(listing, w.file(c.list_file)));
    }
    EXPECT_TRUE(same_listing(c.listing_on_printer ? listing : "", w.printer()));
    for (const auto& [path, bytes] : c.kept) EXPECT_EQ(w.file(path), bytes) << path;
    EXPECT_EQ(w.touched(c.own), "");
  }
}

// A run over two tables makes a list file while only one of them is open.
// One that reaches a file of the other table (listed before it or still to
// come: the table, its memo, its index) is refused like an open input, even
// where it begins as a listing and nothing stops it being emptied.
TEST(BackupRules, NoListFileOfARunIsAnInputOfAnotherTable) {
  struct Case {
    const char* what;
    std::vector<std::string> words;
    std::string list_file;  // refused; a directory stands under its backup name
    std::string input;      // the file it is a second name of
    std::string listed;     // the list file that gets the other table's listing; "" for none
  };
  const Case cases[] = {
      {"one list file, the later table", {"FIRST", "CUST", "/oOUT.TXT"}, "OUT.TXT", "CUST.DBF", ""},
      {"one list file, the later memo", {"FIRST", "CUST", "/oOUT.TXT"}, "OUT.TXT", "CUST.DBT", ""},
      {"one list file, the later index", {"FIRST", "CUST", "/oOUT.TXT"}, "OUT.TXT", "CUST.NTX", ""},
      {"a list file per table, the later memo",
       {"FIRST", "CUST"},
       "FIRST.STR",
       "CUST.DBT",
       "CUST.STR"},
      {"a list file per table, the earlier table",
       {"FIRST", "CUST"},
       "CUST.STR",
       "FIRST.DBF",
       "FIRST.STR"},
  };
  const WorldSetup world = [](MemoryFileSystem& f) {
    customers().put(f, "FIRST");
    listing_like_memo_world(f);
  };
  const std::string first = undisturbed_listing(world, {"FIRST"}, "FIRST.STR");
  const std::string cust = undisturbed_listing(world, {"CUST"}, "CUST.STR");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramWorld w;
    world(w.files());
    w.files().link(c.input, c.list_file);
    const std::string backup = c.list_file.substr(0, c.list_file.find('.')) + ".Bak";
    w.files().put_directory(backup);
    const std::string before = *w.files().contents(c.input);
    w.answer("D");
    EXPECT_EQ(w.run(c.words), 0);
    EXPECT_EQ(w.console_text(),
              asked("Error TERM/2014  Create error: " + c.list_file, 5, "Quit, Retry, Default") +
                  kRunEndsTheLine);
    EXPECT_EQ(w.file(c.input), before);
    const bool first_refused = c.list_file != "CUST.STR";
    if (c.listed.empty()) {
      EXPECT_TRUE(same_listing(first + cust, w.printer()));
    } else {
      EXPECT_TRUE(same_listing(first_refused ? first : cust, w.printer()));
      EXPECT_TRUE(same_listing(first_refused ? cust : first, w.file(c.listed)));
    }
    EXPECT_EQ(w.touched({c.list_file, backup, c.listed}), "");
  }
}

// What stood in the backup's way is moved by the user before Retry: the
// backup is made then, and the listing gets its file.
TEST(BackupRules, RetryAfterTheWayIsClearedMakesTheBackup) {
  ProgramWorld w;
  cdx_world(w.files());
  w.files().put("NOTES.TXT", "my notes");
  w.files().put("NOTES.Bak", "my older notes");
  w.answer("R", [&] { w.files().rename("NOTES.Bak", "KEEP.TXT"); });
  EXPECT_EQ(w.run({"CUST", "/oNOTES.TXT"}), 0);
  EXPECT_EQ(w.console(),
            asked("Error TERM/2014  Create error: NOTES.TXT", 80, "Quit, Retry, Default") +
                kRunEndsTheLine);
  EXPECT_EQ(w.file("NOTES.Bak"), "my notes");
  EXPECT_EQ(w.file("KEEP.TXT"), "my older notes");
  EXPECT_TRUE(same_listing(undisturbed_listing(cdx_world), w.file("NOTES.TXT")));
}

// Something of the structural index's name that is no regular file is no
// index: the table is listed as without one, and nothing is asked.
TEST(BackupRules, AStructuralIndexThatIsNoRegularFileIsLeftOut) {
  ProgramWorld w;
  customers().put(w.files(), "CUST");
  w.files().put_special("CUST.CDX");
  EXPECT_EQ(w.run({"CUST"}), 0);
  EXPECT_EQ(w.console(), "");
  EXPECT_TRUE(
      same_listing(undisturbed_listing([](MemoryFileSystem& f) { customers().put(f, "CUST"); }),
                   w.file("CUST.STR")));
}

}  // namespace
}  // namespace korvide::testing::reliability

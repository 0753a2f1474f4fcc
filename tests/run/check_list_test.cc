/*
 * Runs CHECK_LIST on an in-memory file system and compares the files before and after it, the
 * order of its calls, and the notice and error it hands back. Most tests go through back_up, which
 * turns a list-file setting into the resolved name that CHECK_LIST takes. Where the calls
 * themselves matter, a ForwardingFileSystem stands in front of the memory one, records events and
 * can make a chosen call fail. The last test takes the longer way through PrintDevice and
 * ListFile, so that the backup is seen as one step of whole runs that follow each other.
 */
#include "run/check_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "failure/failure_report.h"
#include "output/list_file_name.h"
#include "output/print_device.h"
#include "run/list_file.h"
#include "support/forwarding_file_system.h"
#include "support/memory_platform.h"
#include "table/table_files.h"

namespace korvide::run {
namespace {

using testing::FileEvent;
using testing::MemoryFileSystem;
using testing::MemoryPlatform;

using Files = std::map<std::string, std::string>;

// An earlier listing's first line: the frame's top border with the table's
// name. A backup is erased only when it is an earlier output.
std::string listing(const std::string& table, const std::string& rest) {
  // The round brackets matter: they give twenty copies of the border character, while braces would
  // make a string of two characters, the first with the value 20.
  const std::string run(20, '\xCD');
  return "\xC9" + run + " " + table + " " + run + "\xBB\r\n" + rest;
}
// Both begin with the same border and differ only in their tail, so each counts as an earlier
// output and a comparison still tells which of the two ended up under a name.
const std::string kOld = listing("CUST.DBF", "old");
const std::string kOlder = listing("CUST.DBF", "older");

// The backup as a run makes it for a list-file setting: none for no name,
// an empty one or a device; else for the file the listing goes to.
ListFileBackup back_up(std::optional<std::string> name, platform::FileSystem& files) {
  // An unset name and an empty one both end here, before the name is resolved, so a setting of ""
  // leaves files called .PRN and .Bak as they are.
  if (!name || name->empty()) return {};
  // The extension is settled before anything is backed up: REPORT becomes REPORT.PRN, so the file
  // kept is REPORT.PRN and not one named REPORT.
  const std::string resolved = output::resolve_list_file_name(*name);
  // A device has no earlier file to keep. An extension does not hide the device, com2.txt still
  // being one, but a device name used as a directory does not count: PRN.DIR\X is an ordinary
  // file.
  if (output::is_device_name(resolved)) return {};
  return CHECK_LIST(files, resolved, true);
}

// Every file of the file system by its path, so that a test can say which
// files exist afterwards and that nothing else was touched.
Files all_files(const MemoryFileSystem& files) {
  Files out;
  // The dereference relies on the path coming from paths() of the same file system, so there are
  // contents to read.
  for (const std::string& path : files.paths()) out[path] = *files.contents(path);
  return out;
}

// Only what follows the last period gives way: A.B.C turns into A.B.Bak, not A.Bak, and a name
// with no period gets .Bak added. The directory part comes back unchanged, with its periods and
// whichever separator it was given.
TEST(BackupName, TheResolvedNameUpToItsLastPeriod) {
  struct Case {
    const char* resolved;
    const char* backup;
  };
  const Case cases[] = {
      {"CUST.STR", "CUST.Bak"},
      {"OUT.TXT", "OUT.Bak"},
      {"REPORT.PRN", "REPORT.Bak"},
      {"A.B.C", "A.B.Bak"},
      {"sales.2024.STR", "sales.2024.Bak"},  // apart from sales.2025.STR's backup
      {"my table.STR", "my table.Bak"},
      {"/srv/data/customer orders 2024.txt", "/srv/data/customer orders 2024.Bak"},
      {"DATA.OLD\\CUST.STR", "DATA.OLD\\CUST.Bak"},
      {"..\\CUST.STR", "..\\CUST.Bak"},
      {"C:\\LISTS\\CUST.STR", "C:\\LISTS\\CUST.Bak"},
      {"lists/v1.2/cust.str", "lists/v1.2/cust.Bak"},
      {"REPORT", "REPORT.Bak"},
  };
  for (const Case& c : cases) EXPECT_EQ(backup_name(c.resolved), c.backup) << c.resolved;
}

// Each row compares the complete set of files, so a stray backup or a lost neighbour fails it as
// surely as a wrong backup. For example A.B.C with an older A.B.Bak and a foreign A.Bak must end
// with two files: A.B.Bak holding the old listing, and A.Bak untouched. In the cust.str row the
// file is found in the other letter case, and the backup takes the case of the setting.
TEST(CheckList, BacksUpTheFileTheListingWillOverwrite) {
  struct Case {
    std::optional<std::string> list_file;
    Files before;
    Files after;
  };
  const Case cases[] = {
      {"CUST.STR", {{"CUST.STR", kOld}}, {{"CUST.Bak", kOld}}},
      {"cust.str", {{"CUST.STR", kOld}}, {{"cust.Bak", kOld}}},
      {"CUST.STR", {{"CUST.STR", kOld}, {"CUST.Bak", kOlder}}, {{"CUST.Bak", kOld}}},
      {"OUT.TXT", {{"OUT.TXT", kOld}}, {{"OUT.Bak", kOld}}},
      {"A.B.C",
       {{"A.B.C", kOld}, {"A.B.Bak", kOlder}, {"A.Bak", "mine"}},
       {{"A.B.Bak", kOld}, {"A.Bak", "mine"}}},
      {"sales.2024.STR",
       {{"sales.2024.STR", kOld}, {"sales.2025.Bak", "other table's"}},
       {{"sales.2024.Bak", kOld}, {"sales.2025.Bak", "other table's"}}},
      // The listing goes to REPORT.PRN: that is the file kept, and an
      // unrelated REPORT stays as it is.
      {"REPORT",
       {{"REPORT", "mine"}, {"REPORT.PRN", kOld}},
       {{"REPORT", "mine"}, {"REPORT.Bak", kOld}}},
      {"REPORT", {{"REPORT", "mine"}}, {{"REPORT", "mine"}}},
      // Names are used whole, blanks and long extensions included.
      {"REPORT.LISTING",
       {{"REPORT.LISTING", kOld}, {"REPORT.LIS", "mine"}},
       {{"REPORT.LIS", "mine"}, {"REPORT.Bak", kOld}}},
      {"OUT FILE",
       {{"OUT FILE.PRN", kOld}, {"OUT.PRN", "mine"}},
       {{"OUT FILE.Bak", kOld}, {"OUT.PRN", "mine"}}},
      // A period in a directory is not the file name's period.
      {"DATA.OLD\\CUST.STR",
       {{"DATA.OLD/CUST.STR", kOld}, {"DATA.Bak", "unrelated"}},
       {{"DATA.OLD/CUST.Bak", kOld}, {"DATA.Bak", "unrelated"}}},
      {"..\\CUST.STR",
       {{"../CUST.STR", kOld}, {".Bak", "unrelated"}},
       {{"../CUST.Bak", kOld}, {".Bak", "unrelated"}}},
      // Only the five device base names are devices.
      {"PRN", {{"PRN.PRN", "x"}}, {{"PRN.PRN", "x"}}},
      {"prn", {{"PRN.PRN", "x"}}, {{"PRN.PRN", "x"}}},
      {"LPT1", {{"LPT1.PRN", "x"}}, {{"LPT1.PRN", "x"}}},
      {"com2.txt", {{"COM2.TXT", "x"}}, {{"COM2.TXT", "x"}}},
      {"LPT2", {{"LPT2.PRN", "x"}}, {{"LPT2.PRN", "x"}}},
      {"COM1", {{"COM1.PRN", "x"}}, {{"COM1.PRN", "x"}}},
      {"P", {{"P.PRN", kOld}}, {{"P.Bak", kOld}}},
      {"1", {{"1.PRN", kOld}}, {{"1.Bak", kOld}}},
      {"LPT", {{"LPT.PRN", kOld}}, {{"LPT.Bak", kOld}}},
      {"COM", {{"COM.PRN", kOld}}, {{"COM.Bak", kOld}}},
      {"N L", {{"N L.PRN", kOld}}, {{"N L.Bak", kOld}}},
      {"PRN.DIR\\X", {{"PRN.DIR/X.PRN", kOld}}, {{"PRN.DIR/X.Bak", kOld}}},
      // Nothing to keep.
      {"", {{".PRN", "x"}, {".Bak", "y"}}, {{".PRN", "x"}, {".Bak", "y"}}},
      {std::nullopt, {{"CUST.STR", "x"}}, {{"CUST.STR", "x"}}},
      {"CUST.STR", {{"CUST.Bak", kOlder}}, {{"CUST.Bak", kOlder}}},
      // A list file named like its own backup is not erased as "older backup".
      {"CUST.BAK", {{"CUST.BAK", kOld}}, {{"CUST.BAK", kOld}}},
  };
  for (const Case& c : cases) {
    // A new file system for each row, since the rows use the same names again and leftovers would
    // show up in the comparison.
    MemoryFileSystem files;
    for (const auto& [path, bytes] : c.before) files.put(path, bytes);
    // The result is dropped on purpose: this table is about files alone, and the notice and the
    // error are compared in the table of faults further down.
    back_up(c.list_file, files);
    EXPECT_EQ(all_files(files), c.after) << '"' << c.list_file.value_or("(none)") << '"';
  }
}

// The final files would look the same if the steps came in another order, so the recorded events
// are compared. The older backup is opened, then erased, and only then does the list file take
// over its name. CUST.STR itself is not opened here: when the rename goes through, its contents do
// not matter.
TEST(CheckList, ErasesTheOlderBackupBeforeTheRename) {
  MemoryFileSystem files;
  files.put("CUST.STR", kOld);
  files.put("CUST.Bak", kOlder);
  testing::ForwardingFileSystem calls(files);
  back_up("CUST.STR", calls);
  const std::vector<FileEvent>& events = calls.events();
  // This has to be an ASSERT, which leaves the test at once; after a failed EXPECT the lines below
  // would index past the end of a shorter list.
  ASSERT_EQ(events.size(), 3u);
  // Read first, to see that it is an earlier listing.
  EXPECT_EQ(events[0].kind, FileEvent::Kind::OpenShared);
  EXPECT_EQ(events[0].name, "CUST.Bak");
  EXPECT_EQ(events[1].kind, FileEvent::Kind::Erase);
  EXPECT_EQ(events[1].name, "CUST.Bak");
  EXPECT_EQ(events[2].kind, FileEvent::Kind::Rename);
  EXPECT_EQ(events[2].name, "CUST.STR");
  EXPECT_EQ(events[2].new_name, "CUST.Bak");
}

// Only an earlier output of this program is erased as the older backup or
// emptied when it cannot be backed up; anything else under either name is
// left as it is, and the create is told to keep an existing list file.
TEST(CheckList, NothingThatIsNotAnEarlierOutputIsErasedOrEmptied) {
  // Its first byte is not the frame's corner, so under the backup name it must not pass for an
  // earlier listing.
  const std::string table = "\x03\x7C\x01\x0F table";
  // A row ends in one of three ways. The list file is moved: no notice and no error. It stays but
  // is an earlier output or empty: a notice says that it is replaced without a backup. It stays
  // and is something else: kept_error is set and there is no notice. So with a refused rename, a
  // CUST.STR holding kOld gives the notice, and one holding "mine" gives keep_existing.
  struct Case {
    const char* what;
    std::string list_file;
    Files before;
    // Gets both layers, because some faults are a state of the files, such as a directory under
    // the backup name, which the map of files cannot express, and others are a call that fails.
    std::function<void(MemoryFileSystem&, testing::ForwardingFileSystem&)> fault;
    Files after;
    bool keep_existing;
    std::optional<std::string> notice;
  };
  const auto none = [](MemoryFileSystem&, testing::ForwardingFileSystem&) {};
  // The inner function captures by copy, since it runs long after refuse has returned and its
  // parameters are gone. The name is kept as a pointer, which is sound for the string literals
  // passed here.
  const auto refuse = [](testing::Call call, const char* name) {
    return [=](MemoryFileSystem&, testing::ForwardingFileSystem& calls) {
      calls.fail({call, name, 1, 0, 5});
    };
  };
  // The shared beginning of the notices for CUST.STR; each row adds the reason. The CUST.BAK row
  // spells out its own.
  const std::string replaced = "NOTE: CUST.STR is replaced without a backup: ";
  const Case cases[] = {
      {"an empty older backup",
       "CUST.STR",
       {{"CUST.STR", kOld}, {"CUST.Bak", ""}},
       none,
       {{"CUST.Bak", kOld}},
       false,
       std::nullopt},
      {"an older backup in UTF-8",
       "CUST.STR",
       {{"CUST.STR", kOld},
        {"CUST.Bak", "\xE2\x95\x94\xE2\x95\x90 CUST.DBF \xE2\x95\x90\xE2\x95\x97\n"}},
       none,
       {{"CUST.Bak", kOld}},
       false,
       std::nullopt},
      {"an older structure document",
       "CUST.STR",
       {{"CUST.STR", "{\"korvide\":1}"}, {"CUST.Bak", "{ \"korvide\": 1}"}},
       none,
       {{"CUST.Bak", "{\"korvide\":1}"}},
       false,
       std::nullopt},
      {"a table's backup under the backup name",
       "CUST.STR",
       {{"CUST.STR", kOld}, {"CUST.Bak", table}},
       none,
       {{"CUST.STR", kOld}, {"CUST.Bak", table}},
       false,
       replaced + "CUST.Bak is not an earlier listing and is kept"},
      {"another program's document",
       "CUST.STR",
       {{"CUST.STR", kOld}, {"CUST.Bak", "{\"name\":1}"}},
       none,
       {{"CUST.STR", kOld}, {"CUST.Bak", "{\"name\":1}"}},
       false,
       replaced + "CUST.Bak is not an earlier listing and is kept"},
      {"a user's text under both names",
       "NOTES.TXT",
       {{"NOTES.TXT", "my notes"}, {"NOTES.Bak", "older notes"}},
       none,
       {{"NOTES.TXT", "my notes"}, {"NOTES.Bak", "older notes"}},
       true,
       std::nullopt},
      {"a user's text as the list file, no backup in the way",
       "NOTES.TXT",
       {{"NOTES.TXT", "my notes"}},
       none,
       {{"NOTES.Bak", "my notes"}},
       false,
       std::nullopt},
      {"an empty list file, a user's text in the way",
       "CUST.STR",
       {{"CUST.STR", ""}, {"CUST.Bak", "mine"}},
       none,
       {{"CUST.STR", ""}, {"CUST.Bak", "mine"}},
       false,
       replaced + "CUST.Bak is not an earlier listing and is kept"},
      {"the rename refused",
       "CUST.STR",
       {{"CUST.STR", kOld}},
       refuse(testing::Call::Rename, "CUST.STR"),
       {{"CUST.STR", kOld}},
       false,
       replaced + "it cannot be renamed to CUST.Bak"},
      {"the rename refused, the list file no listing",
       "CUST.STR",
       {{"CUST.STR", "mine"}},
       refuse(testing::Call::Rename, "CUST.STR"),
       {{"CUST.STR", "mine"}},
       true,
       std::nullopt},
      {"a directory under the backup name",
       "CUST.STR",
       {{"CUST.STR", kOld}},
       [](MemoryFileSystem& f, testing::ForwardingFileSystem&) { f.put_directory("CUST.Bak"); },
       {{"CUST.STR", kOld}},
       false,
       replaced + "CUST.Bak is a directory"},
      {"an older backup that cannot be erased",
       "CUST.STR",
       {{"CUST.STR", kOld}, {"CUST.Bak", kOlder}},
       refuse(testing::Call::Erase, "CUST.Bak"),
       {{"CUST.STR", kOld}, {"CUST.Bak", kOlder}},
       false,
       replaced + "the older backup CUST.Bak cannot be erased"},
      {"a listing under its own backup name",
       "CUST.BAK",
       {{"CUST.BAK", kOld}},
       none,
       {{"CUST.BAK", kOld}},
       false,
       "NOTE: CUST.BAK is replaced without a backup: it carries the backup name itself"},
      {"a user's file under its own backup name",
       "CUST.BAK",
       {{"CUST.BAK", "mine"}},
       none,
       {{"CUST.BAK", "mine"}},
       true,
       std::nullopt},
  };
  // The files are put straight into the memory file system, below the recording layer, and the
  // fault is set last, so that it is in force only for the backup itself.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem files;
    testing::ForwardingFileSystem calls(files);
    for (const auto& [path, bytes] : c.before) files.put(path, bytes);
    c.fault(files, calls);
    const ListFileBackup backup = back_up(c.list_file, calls);
    EXPECT_EQ(all_files(files), c.after);
    // Only zero or not zero is compared, as the rows state whether an existing file is to be kept
    // and not which error led to it.
    EXPECT_EQ(backup.kept_error != 0, c.keep_existing);
    EXPECT_EQ(backup.notice, c.notice);
    for (const FileEvent& e : calls.events()) {
      if (e.kind == FileEvent::Kind::Erase) {
        // Whatever else happens, the backup name is the only one that may be erased. The list file
        // must not be, even where it could not be renamed.
        EXPECT_EQ(e.name, backup_name(c.list_file));
      }
    }
  }
}

// Three runs with the same list file, each backing up and then writing its
// listing through the print device, as the program does.
TEST(CheckList, ThirdRunReplacesTheOlderBackupAndTablesAreNeverTouched) {
  // One name is used as it stands and one gets an extension. With REPORT the listing goes to
  // REPORT.PRN, so the file named REPORT has to survive as well.
  for (const char* list_file : {"CUST.STR", "REPORT"}) {
    MemoryPlatform memory;
    memory.files.put("CUST.DBF", "table");
    memory.files.put("CUST.CDX", "index");
    memory.files.put("REPORT", "unrelated");
    const std::string written = output::resolve_list_file_name(list_file);
    const std::string backup = backup_name(written);
    // The second run moves "first" to the backup name; the third erases it there, moves "second"
    // in its place and writes "third". Two runs would not show that an older backup gives way.
    for (const std::string& listing :
         {run::listing("CUST.DBF", "first"), run::listing("CUST.DBF", "second"),
          run::listing("CUST.DBF", "third")}) {
      // Report, device and list are built anew in each pass, so nothing but the files carries over
      // from one run to the next.
      failure::FailureReport report(memory.platform());
      output::PrintDevice device(memory.platform(), report);
      std::set<std::string> placed;
      InputIdentities inputs;
      ListFile list(memory.platform(), report, device, placed, false);
      device.DEVICE_SELECT("PRINT");
      // The return type is written out so that the function hands back a reference to inputs; a
      // deduced one would return a copy.
      list.LIST_FILE_OPEN(list_file, [&]() -> const run::InputIdentities& { return inputs; });
      device.SAY_AT(0, 0, listing);
      device.hand_over();
      list.commit();
    }
    EXPECT_EQ(memory.files.contents(written), run::listing("CUST.DBF", "third")) << list_file;
    EXPECT_EQ(memory.files.contents(backup), run::listing("CUST.DBF", "second")) << list_file;
    EXPECT_EQ(memory.files.contents("CUST.DBF"), "table");
    EXPECT_EQ(memory.files.contents("CUST.CDX"), "index");
    EXPECT_EQ(memory.files.contents("REPORT"), "unrelated");
    // The three files put in at the start, the listing and its backup: a sixth would be something
    // left lying about by a run.
    EXPECT_EQ(memory.files.paths().size(), 5u) << list_file;
    // Equal contents would not reveal a file that was opened, or moved away and back, so the
    // recorded calls are searched too. Both names are compared because a rename could also hit a
    // kept file as its target.
    for (const FileEvent& e : memory.calls.events()) {
      for (const char* kept : {"CUST.DBF", "CUST.CDX", "REPORT"}) {
        EXPECT_NE(e.name, kept) << list_file;
        EXPECT_NE(e.new_name, kept) << list_file;
      }
    }
    // The device is set to PRINT, yet with a list file open the listing must go to that file and
    // not to the printer as well.
    EXPECT_EQ(memory.printer.bytes, "");
  }
}

}  // namespace
}  // namespace korvide::run

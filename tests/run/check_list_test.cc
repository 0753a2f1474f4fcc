#include "run/check_list.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "output/list_file_name.h"
#include "output/print_device.h"
#include "platform/failure_report.h"
#include "support/memory_platform.h"

namespace korvide::run {
namespace {

using testing::FileEvent;
using testing::MemoryFileSystem;
using testing::MemoryPlatform;

using Files = std::map<std::string, std::string>;

table::RunState with_list_file(std::optional<std::string> name) {
  table::RunState state;
  state.CLISTFILE = std::move(name);
  return state;
}

// Every file of the file system by its path, so that a test can say which
// files exist afterwards and that nothing else was touched.
Files all_files(const MemoryFileSystem& files) {
  Files out;
  for (const std::string& path : files.paths()) out[path] = *files.contents(path);
  return out;
}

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

TEST(CheckList, BacksUpTheFileTheListingWillOverwrite) {
  struct Case {
    std::optional<std::string> list_file;
    Files before;
    Files after;
  };
  const Case cases[] = {
      {"CUST.STR", {{"CUST.STR", "old"}}, {{"CUST.Bak", "old"}}},
      {"cust.str", {{"CUST.STR", "old"}}, {{"cust.Bak", "old"}}},
      {"CUST.STR", {{"CUST.STR", "old"}, {"CUST.Bak", "older"}}, {{"CUST.Bak", "old"}}},
      {"OUT.TXT", {{"OUT.TXT", "old"}}, {{"OUT.Bak", "old"}}},
      {"A.B.C",
       {{"A.B.C", "old"}, {"A.B.Bak", "older"}, {"A.Bak", "mine"}},
       {{"A.B.Bak", "old"}, {"A.Bak", "mine"}}},
      {"sales.2024.STR",
       {{"sales.2024.STR", "old"}, {"sales.2025.Bak", "other table's"}},
       {{"sales.2024.Bak", "old"}, {"sales.2025.Bak", "other table's"}}},
      // The listing goes to REPORT.PRN: that is the file kept, and an
      // unrelated REPORT stays as it is.
      {"REPORT",
       {{"REPORT", "mine"}, {"REPORT.PRN", "old"}},
       {{"REPORT", "mine"}, {"REPORT.Bak", "old"}}},
      {"REPORT", {{"REPORT", "mine"}}, {{"REPORT", "mine"}}},
      // Names are used whole, blanks and long extensions included.
      {"REPORT.LISTING",
       {{"REPORT.LISTING", "old"}, {"REPORT.LIS", "mine"}},
       {{"REPORT.LIS", "mine"}, {"REPORT.Bak", "old"}}},
      {"OUT FILE",
       {{"OUT FILE.PRN", "old"}, {"OUT.PRN", "mine"}},
       {{"OUT FILE.Bak", "old"}, {"OUT.PRN", "mine"}}},
      // A period in a directory is not the file name's period.
      {"DATA.OLD\\CUST.STR",
       {{"DATA.OLD/CUST.STR", "old"}, {"DATA.Bak", "unrelated"}},
       {{"DATA.OLD/CUST.Bak", "old"}, {"DATA.Bak", "unrelated"}}},
      {"..\\CUST.STR",
       {{"../CUST.STR", "old"}, {".Bak", "unrelated"}},
       {{"../CUST.Bak", "old"}, {".Bak", "unrelated"}}},
      // Only the five device base names are devices.
      {"PRN", {{"PRN.PRN", "x"}}, {{"PRN.PRN", "x"}}},
      {"prn", {{"PRN.PRN", "x"}}, {{"PRN.PRN", "x"}}},
      {"LPT1", {{"LPT1.PRN", "x"}}, {{"LPT1.PRN", "x"}}},
      {"com2.txt", {{"COM2.TXT", "x"}}, {{"COM2.TXT", "x"}}},
      {"LPT2", {{"LPT2.PRN", "x"}}, {{"LPT2.PRN", "x"}}},
      {"COM1", {{"COM1.PRN", "x"}}, {{"COM1.PRN", "x"}}},
      {"P", {{"P.PRN", "old"}}, {{"P.Bak", "old"}}},
      {"1", {{"1.PRN", "old"}}, {{"1.Bak", "old"}}},
      {"LPT", {{"LPT.PRN", "old"}}, {{"LPT.Bak", "old"}}},
      {"COM", {{"COM.PRN", "old"}}, {{"COM.Bak", "old"}}},
      {"N L", {{"N L.PRN", "old"}}, {{"N L.Bak", "old"}}},
      {"PRN.DIR\\X", {{"PRN.DIR/X.PRN", "old"}}, {{"PRN.DIR/X.Bak", "old"}}},
      // Nothing to keep.
      {"", {{".PRN", "x"}, {".Bak", "y"}}, {{".PRN", "x"}, {".Bak", "y"}}},
      {std::nullopt, {{"CUST.STR", "x"}}, {{"CUST.STR", "x"}}},
      {"CUST.STR", {{"CUST.Bak", "older"}}, {{"CUST.Bak", "older"}}},
      // A list file named like its own backup is not erased as "older backup".
      {"CUST.BAK", {{"CUST.BAK", "old"}}, {{"CUST.BAK", "old"}}},
  };
  for (const Case& c : cases) {
    MemoryFileSystem files;
    for (const auto& [path, bytes] : c.before) files.put(path, bytes);
    CHECK_LIST(with_list_file(c.list_file), files);
    EXPECT_EQ(all_files(files), c.after) << '"' << c.list_file.value_or("(none)") << '"';
  }
}

TEST(CheckList, ErasesTheOlderBackupBeforeTheRename) {
  MemoryFileSystem files;
  files.put("CUST.STR", "old");
  files.put("CUST.Bak", "older");
  CHECK_LIST(with_list_file("CUST.STR"), files);
  const std::vector<FileEvent>& events = files.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, FileEvent::Kind::Erase);
  EXPECT_EQ(events[0].name, "CUST.Bak");
  EXPECT_EQ(events[1].kind, FileEvent::Kind::Rename);
  EXPECT_EQ(events[1].name, "CUST.STR");
  EXPECT_EQ(events[1].new_name, "CUST.Bak");
}

TEST(CheckList, AFailedRenameIsSilentAndLeavesTheListFile) {
  MemoryFileSystem files;
  files.put("CUST.STR", "old");
  files.put_directory("CUST.Bak");  // not a file: neither erased nor replaced
  CHECK_LIST(with_list_file("CUST.STR"), files);
  EXPECT_EQ(files.contents("CUST.STR"), "old");
  ASSERT_EQ(files.events().size(), 1u);
  EXPECT_EQ(files.events()[0].kind, FileEvent::Kind::Rename);
  EXPECT_NE(files.events()[0].dos_error, 0);
}

// Three runs with the same list file, each backing up and then writing its
// listing through the print device, as the program does.
TEST(CheckList, ThirdRunReplacesTheOlderBackupAndTablesAreNeverTouched) {
  for (const char* list_file : {"CUST.STR", "REPORT"}) {
    MemoryPlatform memory;
    memory.files.put("CUST.DBF", "table");
    memory.files.put("CUST.CDX", "index");
    memory.files.put("REPORT", "unrelated");
    const std::string written = output::resolve_list_file_name(list_file);
    const std::string backup = backup_name(written);
    for (const char* listing : {"first", "second", "third"}) {
      CHECK_LIST(with_list_file(list_file), memory.files);
      platform::FailureReport report(memory.platform());
      output::PrintDevice device(memory.platform(), report);
      device.DEVICE_SELECT("PRINT");
      device.LIST_FILE_OPEN(list_file);
      device.SAY_AT(0, 0, listing);
      device.hand_over();
    }
    EXPECT_EQ(memory.files.contents(written), "third") << list_file;
    EXPECT_EQ(memory.files.contents(backup), "second") << list_file;
    EXPECT_EQ(memory.files.contents("CUST.DBF"), "table");
    EXPECT_EQ(memory.files.contents("CUST.CDX"), "index");
    EXPECT_EQ(memory.files.contents("REPORT"), "unrelated");
    EXPECT_EQ(memory.files.paths().size(), 5u) << list_file;
    for (const FileEvent& e : memory.files.events()) {
      for (const char* kept : {"CUST.DBF", "CUST.CDX", "REPORT"}) {
        EXPECT_NE(e.name, kept) << list_file;
        EXPECT_NE(e.new_name, kept) << list_file;
      }
    }
    EXPECT_EQ(memory.printer.bytes, "");
  }
}

}  // namespace
}  // namespace korvide::run

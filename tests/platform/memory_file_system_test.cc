// What only the in-memory file system does: faults injected per file, the
// record of requests, and the stamps it is given.
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/memory_platform.h"

namespace korvide::testing {
namespace {

using Kind = FileEvent::Kind;

TEST(MemoryFileSystem, AFileHeldByAnotherProgramFailsToOpenWithTheFaultGiven) {
  MemoryFileSystem files;
  files.put("CUST.DBF", "table");
  files.put("CUST.CDX", "index");
  files.faults("cust.dbf").open_error = 32;
  platform::OpenResult held = files.open_shared("Cust.Dbf");
  EXPECT_EQ(held.file, nullptr);
  EXPECT_EQ(held.dos_error, 32);
  EXPECT_NE(files.open_shared("CUST.CDX").file, nullptr);
  // The fault belongs to the name: it holds for a file not there at all.
  files.faults("ORDERS.IDX").open_error = 5;
  EXPECT_EQ(files.open_shared("orders.idx").dos_error, 5);
  files.clear_faults("CUST.DBF");
  EXPECT_NE(files.open_shared("CUST.DBF").file, nullptr);
}

TEST(MemoryFileSystem, CreateFailsWithTheFaultGivenAndLeavesTheFileAlone) {
  MemoryFileSystem files;
  files.put("CUST.STR", "old");
  files.faults("CUST.STR").create_error = 19;
  platform::OpenResult created = files.create("cust.str");
  EXPECT_EQ(created.file, nullptr);
  EXPECT_EQ(created.dos_error, 19);
  EXPECT_EQ(files.contents("CUST.STR"), "old");
}

TEST(MemoryFileSystem, AWriteLimitCutsTheWriteThatCrossesItUntilLifted) {
  MemoryFileSystem files;
  files.faults("CUST.STR").write_limit = 12;
  platform::OpenResult created = files.create("CUST.STR");
  ASSERT_NE(created.file, nullptr);
  platform::File& file = *created.file;

  EXPECT_EQ(file.write(std::string_view("0123456789")).dos_error, 0);
  platform::WriteResult cut = file.write(std::string_view("abcdef"));
  EXPECT_EQ(cut.taken, 2u);
  EXPECT_EQ(cut.dos_error, 39);
  platform::WriteResult none = file.write(std::string_view("cdef"));
  EXPECT_EQ(none.taken, 0u);
  EXPECT_EQ(none.dos_error, 39);
  EXPECT_EQ(files.contents("CUST.STR"), "0123456789ab");

  files.clear_faults("cust.str");
  platform::WriteResult retry = file.write(std::string_view("cdef"));
  EXPECT_EQ(retry.taken, 4u);
  EXPECT_EQ(retry.dos_error, 0);
  EXPECT_EQ(files.contents("CUST.STR"), "0123456789abcdef");
}

TEST(MemoryFileSystem, AWriteLimitCountsEveryFileOfThatNameAndItsOwnError) {
  MemoryFileSystem files;
  FileFaults& faults = files.faults("OUT.TXT");
  faults.write_limit = 5;
  faults.write_error = 31;
  EXPECT_EQ(files.create("OUT.TXT").file->write(std::string_view("123")).dos_error, 0);
  platform::WriteResult second = files.create("out.txt").file->write(std::string_view("4567"));
  EXPECT_EQ(second.taken, 2u);
  EXPECT_EQ(second.dos_error, 31);
}

TEST(MemoryFileSystem, RecordsEveryRequestAsTheProgramNamedItWithItsOutcome) {
  MemoryFileSystem files;
  files.put("CUST.DBF", "table");
  files.put("CUST.STR", "old");
  files.put("CUST.BAK", "older");
  files.faults("CUST.CDX").open_error = 32;

  EXPECT_NE(files.open_shared("cust.dbf").file, nullptr);
  EXPECT_EQ(files.open_shared("cust.cdx").dos_error, 32);
  EXPECT_EQ(files.erase("Cust.Bak"), 0);
  EXPECT_EQ(files.rename("cust.str", "CUST.Bak"), 0);
  platform::OpenResult list = files.create("cust.str");
  list.file->write(std::string_view("page"));
  EXPECT_EQ(files.erase("gone.txt"), 2);

  const std::vector<FileEvent>& events = files.events();
  ASSERT_EQ(events.size(), 7u);
  auto expect = [&](std::size_t i, Kind kind, const char* name, int error) {
    EXPECT_EQ(events[i].kind, kind) << i;
    EXPECT_EQ(events[i].name, name) << i;
    EXPECT_EQ(events[i].dos_error, error) << i;
  };
  expect(0, Kind::OpenShared, "cust.dbf", 0);
  expect(1, Kind::OpenShared, "cust.cdx", 32);
  expect(2, Kind::Erase, "Cust.Bak", 0);
  expect(3, Kind::Rename, "cust.str", 0);
  EXPECT_EQ(events[3].new_name, "CUST.Bak");
  expect(4, Kind::Create, "cust.str", 0);
  expect(5, Kind::Write, "cust.str", 0);
  EXPECT_EQ(events[5].bytes, 4u);
  expect(6, Kind::Erase, "gone.txt", 2);

  files.clear_events();
  EXPECT_TRUE(files.events().empty());
  EXPECT_EQ(files.paths(), (std::vector<std::string>{"CUST.Bak", "CUST.DBF", "cust.str"}));
}

TEST(MemoryFileSystem, EntriesCarryTheStampsGivenWithEvenSeconds) {
  MemoryFileSystem files;
  files.put("data/a.dbf", "12345", {2024, 2, 29}, "14:07:09");
  files.put("data/b.dbf", "", {1980, 1, 1}, "00:00:00", true);
  files.set_clock({2026, 12, 22}, "09:30:01");
  files.create("DATA/C.DBF").file->write(std::string_view("xy"));

  std::vector<platform::DirEntry> entries = files.find("DATA\\*.DBF");
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "A.DBF");
  EXPECT_EQ(entries[0].size, 5u);
  EXPECT_EQ(entries[0].date, (platform::Date{2024, 2, 29}));
  EXPECT_EQ(entries[0].time, "14:07:08");
  EXPECT_EQ(entries[1].attributes, "RA");
  EXPECT_EQ(entries[1].time, "00:00:00");
  EXPECT_EQ(entries[2].date, (platform::Date{2026, 12, 22}));
  EXPECT_EQ(entries[2].time, "09:30:00");
  EXPECT_EQ(entries[2].size, 2u);
}

TEST(MemoryFileSystem, PutRewritesAnOpenFileInPlace) {
  MemoryFileSystem files;
  files.put("CUST.DBF", "short");
  platform::OpenResult opened = files.open_shared("CUST.DBF");
  files.put("cust.dbf", "longer now");
  EXPECT_EQ(opened.file->size(), 10u);
  files.resize("CUST.DBF", 3);
  EXPECT_EQ(opened.file->size(), 3u);
  EXPECT_EQ(files.contents("CUST.DBF"), "lon");
  EXPECT_THROW(files.resize("NONE.DBF", 1), std::invalid_argument);
}

TEST(MemoryFileSystem, DotsAndDriveLettersAreJustPartsOfNames) {
  MemoryFileSystem files;
  files.put("C:\\DATA\\CUST.DBF", "c");
  files.put("../up/CUST.DBF", "up");
  EXPECT_TRUE(files.holds("c:/data/./cust.dbf"));
  EXPECT_FALSE(files.holds("DATA/CUST.DBF"));
  EXPECT_EQ(files.find("..\\UP\\*.*").size(), 1u);
  EXPECT_EQ(files.find("x/../../up/cust.dbf").size(), 1u);
  EXPECT_EQ(files.find("C:\\DATA\\").size(), 0u);  // an empty pattern matches no name
}

TEST(MemoryPlatform, ConsoleInputAndPrinterKeepWhatPassed) {
  MemoryPlatform memory;
  platform::Platform& p = memory.platform();
  p.console.write(std::string_view("\r\nHello"));
  p.printer.write(std::string_view("page\f"));
  memory.input.answers = {"r", "Q"};
  EXPECT_EQ(p.input.read_answer(), "r");
  EXPECT_EQ(p.input.read_answer(), "Q");
  EXPECT_EQ(p.input.read_answer(), std::nullopt);
  EXPECT_EQ(memory.input.asked, 3);
  EXPECT_EQ(memory.console.bytes, "\r\nHello");
  EXPECT_EQ(memory.printer.bytes, "page\f");
  EXPECT_FALSE(p.console.is_terminal());
}

}  // namespace
}  // namespace korvide::testing

// What only the in-memory file system does: the stamps it is given.
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/memory_platform.h"

namespace korvide::testing {
namespace {

TEST(MemoryFileSystem, EntriesCarryTheStampsGivenWithEvenSeconds) {
  MemoryFileSystem files;
  // The odd 9 seconds come back as 08 below: stamps keep seconds in steps of two, rounded down.
  files.put("data/a.dbf", "12345", {2024, 2, 29}, "14:07:09");
  files.put("data/b.dbf", "", {1980, 1, 1}, "00:00:00", true);
  // The clock stamps the file created next; the two put above carry their own stamps.
  files.set_clock({2026, 12, 22}, "09:30:01");
  files.create("DATA/C.DBF").file->write(std::string_view("xy"));

  // Backslash and capitals still find the files put under data/ in small letters, and the entries
  // come back in capitals.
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
  // The open file is the stored one, not a copy taken at the open, so the new bytes and the later
  // cut to 3 show through it.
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
  // The x and the first .. cancel out; the second .. has nothing before it to cancel and stays
  // part of the name, leaving ../up/cust.dbf.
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
  // With both answers used up the read gives no value, yet it still counts as asked, which makes
  // 3.
  EXPECT_EQ(p.input.read_answer(), std::nullopt);
  EXPECT_EQ(memory.input.asked, 3);
  EXPECT_EQ(memory.console.bytes, "\r\nHello");
  EXPECT_EQ(memory.printer.bytes, "page\f");
  EXPECT_FALSE(p.console.is_terminal());
}

}  // namespace
}  // namespace korvide::testing

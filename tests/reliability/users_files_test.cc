// The judge of "nothing of the user's is changed" must itself see every way
// a file can be changed: each change below is one a faulty run could make.
#include "support/users_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace korvide::testing {
namespace {

// The names a run may change freely. Matching must ignore case: the tests below touch these files
// as "CUST.Bak", "cust.str" and "Cust.Str", and all of them have to pass.
const OwnFiles kOwn{"CUST.STR", "cust.bak"};

void put_user_files(MemoryFileSystem& files) {
  files.put("CUST.DBF", "table");
  files.put("CUST.CDX", "index");
  files.put("DATA/OTHER.DBF", "another table");
}

// The changes come in two sorts. Those made through calls leave an event, reported with the name
// as the caller spelt it; those made straight on files leave none and show only by comparison with
// the snapshot.
TEST(UsersFiles, EveryChangeToAMemoryFileIsSeen) {
  struct Case {
    const char* what;
    std::function<void(MemoryPlatform&)> change;
    const char* seen;
  } cases[] = {
      {"write to the table",
       [](MemoryPlatform& m) {
         m.calls.open_shared("CUST.DBF").file->write(std::string_view("X"));
       },
       "write of CUST.DBF"},
      {"bytes put back as they were, by a write",
       [](MemoryPlatform& m) {
         // Puts "i" over the "i" of "index", so the contents are equal before and after. Only the
         // recorded write can give this change away.
         m.calls.open_shared("cust.cdx").file->write(std::string_view("i"));
       },
       "write of cust.cdx"},
      {"stamp alone",
       [](MemoryPlatform& m) {
         // Same bytes, and put goes round calls, so the later time is the only trace.
         m.files.put("CUST.CDX", "index", {1996, 3, 15}, "14:06:00");
       },
       "CUST.CDX stamp changed"},
      {"read-only mark alone",
       [](MemoryPlatform& m) {
         // To vary the mark alone, the date and time here have to equal the stamp put gives by
         // default in put_user_files.
         m.files.put("CUST.CDX", "index", {1996, 3, 15}, "14:05:32", true);
       },
       "CUST.CDX stamp changed"},
      {"create of another file", [](MemoryPlatform& m) { m.calls.create("CUST.TMP"); },
       "create of CUST.TMP"},
      {"create over the table", [](MemoryPlatform& m) { m.calls.create("cust.dbf"); },
       "create of cust.dbf"},
      {"table renamed", [](MemoryPlatform& m) { m.calls.rename("CUST.DBF", "CUST.Bak"); },
       "rename of CUST.DBF to CUST.Bak"},
      {"renamed to a name of its own",
       [](MemoryPlatform& m) { m.calls.rename("CUST.STR", "CUST.DBF"); },
       "rename of CUST.STR to CUST.DBF"},
      {"index erased", [](MemoryPlatform& m) { m.calls.erase("CUST.CDX"); }, "CUST.CDX is gone"},
      {"a file in a directory erased", [](MemoryPlatform& m) { m.calls.erase("data\\other.dbf"); },
       "erase of data\\other.dbf"},
      {"a file appears", [](MemoryPlatform& m) { m.files.put("NEW.TXT", ""); }, "NEW.TXT appeared"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryPlatform memory;
    put_user_files(memory.files);
    // Gives the rename of CUST.STR to CUST.DBF a source. That case must be reported although the
    // old name is the run's own, because the new one is the user's.
    memory.files.put("CUST.STR", "old listing");
    const MemorySnapshot before = snapshot(memory.files);
    // Leaves in the record only what the change itself does.
    memory.calls.clear_events();
    c.change(memory);
    const std::string touched = users_files_touched(memory, before, kOwn);
    // Looks for a part of the report, not the whole, since one change may show both as an event
    // and as a difference from the snapshot.
    EXPECT_NE(touched.find(c.seen), std::string::npos) << touched;
  }
}

TEST(UsersFiles, WhatARunDoesToItsOwnFilesIsAllowed) {
  MemoryPlatform memory;
  put_user_files(memory.files);
  memory.files.put("CUST.STR", "old listing");
  memory.files.put("CUST.BAK", "older listing");
  const MemorySnapshot before = snapshot(memory.files);
  memory.calls.clear_events();
  // Reading touches nothing.
  std::uint8_t byte;
  memory.calls.open_shared("CUST.DBF").file->read_at(0, {&byte, 1});
  // The order of a real backup: the old backup goes first to free its name, the listing is renamed
  // to it, then a new listing is created. The rename passes because both its names are in kOwn.
  memory.calls.erase("CUST.Bak");
  memory.calls.rename("cust.str", "CUST.Bak");
  memory.calls.create("Cust.Str").file->write(std::string_view("new listing"));
  EXPECT_EQ(users_files_touched(memory, before, kOwn), "");
}

// Sets access and modification time alike. A failed ASSERT_EQ returns from this helper only, so
// the calling test carries on.
void set_mtime(const std::string& path, long seconds, long nanoseconds) {
  timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Here there is no record of calls: whatever is reported must come from comparing the directory
// tree with its snapshot.
TEST(UsersFiles, EveryChangeToAHostFileIsSeen) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> change;
    const char* seen;
  } cases[] = {
      {"same bytes written again, a new time",
       [](const TempDir& d) { d.write("CUST.DBF", "table"); },
       "CUST.DBF modification time changed"},
      {"one nanosecond later",
       [](const TempDir& d) { set_mtime(d.path() + "/CUST.DBF", 820000000, 2); },
       "CUST.DBF modification time changed"},
      {"bytes changed, time put back",
       [](const TempDir& d) {
         // "INDEX" is as long as "index", and the next line restores the time, which must come
         // after the write because writing sets a new one. Size and time then agree, and only the
         // bytes differ.
         d.write("CUST.CDX", "INDEX");
         set_mtime(d.path() + "/CUST.CDX", 820000000, 1);
       },
       "CUST.CDX changed"},
      {"mode changed", [](const TempDir& d) { ::chmod((d.path() + "/CUST.DBF").c_str(), 0444); },
       "CUST.DBF mode changed"},
      {"file in a directory erased",
       [](const TempDir& d) { std::filesystem::remove(d.path() + "/data/OTHER.DBF"); },
       "data/OTHER.DBF is gone"},
      {"new file", [](const TempDir& d) { d.write("CUST.TMP", ""); }, "CUST.TMP appeared"},
      {"new hidden file", [](const TempDir& d) { d.write(".PRN", ""); }, ".PRN appeared"},
      {"table renamed",
       [](const TempDir& d) {
         // The new name is one of kOwn, so the missing table is what has to be reported.
         std::filesystem::rename(d.path() + "/CUST.DBF", d.path() + "/CUST.Bak");
       },
       "CUST.DBF is gone"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.write("CUST.DBF", "table");
    dir.write("CUST.CDX", "index");
    dir.write("data/OTHER.DBF", "another table");
    for (const char* name : {"CUST.DBF", "CUST.CDX", "data/OTHER.DBF"}) {
      // A fixed time long past, so that a rewrite during the test is sure to differ. The
      // nanosecond case moves it from 1 to 2, which needs a file system that keeps single
      // nanoseconds.
      set_mtime(dir.path() + "/" + name, 820000000, 1);
    }
    const HostSnapshot before = snapshot_tree(dir.path());
    c.change(dir);
    const std::string touched = host_files_touched(dir.path(), before, kOwn);
    EXPECT_NE(touched.find(c.seen), std::string::npos) << touched;
  }

  // What a run does to its own files passes.
  TempDir dir;
  dir.write("CUST.DBF", "table");
  dir.write("CUST.STR", "old listing");
  const HostSnapshot before = snapshot_tree(dir.path());
  // Afterwards CUST.Bak is new and CUST.STR has other bytes, yet the report stays empty: both
  // names are the run's own and CUST.DBF was not touched.
  std::filesystem::rename(dir.path() + "/CUST.STR", dir.path() + "/CUST.Bak");
  dir.write("CUST.STR", "new listing");
  EXPECT_EQ(host_files_touched(dir.path(), before, kOwn), "");
}

}  // namespace
}  // namespace korvide::testing

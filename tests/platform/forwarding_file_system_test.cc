// The forwarding file system of the tests: every call passes on unchanged
// unless a fault names it, and a failed call leaves the files as they were.
// Run over the POSIX file system and the in-memory one.
#include "support/forwarding_file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/file_world.h"
#include "support/memory_platform.h"

namespace korvide::testing {
namespace {

// The texts joined by blanks. The elements of a braced list are evaluated
// in order, unlike the operands of +.
std::string join(std::initializer_list<std::string> texts) {
  std::string out;
  for (const std::string& text : texts) out += (out.empty() ? "" : " ") + text;
  return out;
}

// A file system under test and short texts for what its calls gave.
class Calls {
 public:
  // The world is held by reference and must outlive this object. Calls go through `files_`, where
  // faults and hooks apply, while a test prepares and inspects the files through the world itself,
  // past any fault.
  explicit Calls(FileWorld& world) : world_(world), files_(world.files()) {}

  ForwardingFileSystem& files() { return files_; }
  std::string name(const std::string& relative) const { return world_.name(relative); }

  // The bytes of the file opened, read in one read of its whole length.
  std::string open(const std::string& relative) {
    platform::OpenResult opened = files_.open_shared(name(relative));
    if (!opened.file) return error(opened.dos_error);
    return read(*opened.file, 0, static_cast<std::size_t>(opened.file->size()));
  }
  // Two reads of one open file, the second from `offset`.
  std::string read_twice(const std::string& relative, std::uint64_t offset) {
    platform::OpenResult opened = files_.open_shared(name(relative));
    if (!opened.file) return error(opened.dos_error);
    // The length is asked once and both reads ask for that many bytes, so a read from an offset
    // above zero asks past the end: at offset 3 of "abcdef" it asks for 6 bytes and gets 'def'.
    const std::size_t size = static_cast<std::size_t>(opened.file->size());
    return join({read(*opened.file, 0, size), read(*opened.file, offset, size)});
  }
  // Creates the file and writes `bytes` to it: what was taken and the error.
  std::string create(const std::string& relative, const std::string& bytes) {
    platform::OpenResult created = files_.create(name(relative));
    if (!created.file) return error(created.dos_error);
    std::string out;
    for (char c : bytes) {  // one write a byte, so that counts are seen
      // A refused byte shows as "-", followed by its error in brackets, and the loop goes on, so
      // later writes show too. With the third write of "wxyz" failing, the text is wx-(39)z.
      const platform::WriteResult w = created.file->write(std::string_view(&c, 1));
      out += w.taken == 1 ? std::string(1, c) : "-";
      if (w.dos_error != 0) out += "(" + std::to_string(w.dos_error) + ")";
    }
    return out;
  }
  std::string write(const std::string& relative, const std::string& bytes) {
    platform::OpenResult created = files_.create(name(relative));
    if (!created.file) return error(created.dos_error);
    const platform::WriteResult w = created.file->write(bytes);
    return std::to_string(w.taken) + "/" + std::to_string(w.dos_error);
  }
  std::string exists(const std::string& spec) {
    return files_.exists(name(spec)) ? "there" : "not there";
  }
  std::string device(const std::string& relative) {
    platform::OpenResult opened = files_.open_device(name(relative));
    return opened.file ? "opened" : error(opened.dos_error);
  }
  std::string erase(const std::string& relative) { return done(files_.erase(name(relative))); }
  std::string rename(const std::string& from, const std::string& to) {
    return done(files_.rename(name(from), name(to)));
  }
  std::string find(const std::string& spec) {
    std::vector<std::string> names;
    for (const platform::DirEntry& e : files_.find(name(spec))) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    std::string out = "[";
    for (const std::string& n : names) out += (out.size() > 1 ? " " : "") + n;
    return out + "]";
  }

 private:
  static std::string error(int code) { return "error " + std::to_string(code); }
  static std::string done(int code) { return code == 0 ? "done" : error(code); }
  static std::string read(platform::File& file, std::uint64_t offset, std::size_t size) {
    std::string out(size, '\0');
    // The buffer has the full size asked for, then is cut to the count `read_at` returned, so a
    // short read shows as shorter text rather than as trailing zero bytes.
    out.resize(file.read_at(offset, {reinterpret_cast<std::uint8_t*>(out.data()), out.size()}));
    return "'" + out + "'";
  }

  FileWorld& world_;
  ForwardingFileSystem files_;
};

// Four opens of A.TXT, each shown by its first seven characters.
std::string four_opens(Calls& c) {
  std::string out;
  // Seven characters are enough to tell the outcomes apart: "'abcdef'" loses its closing quote,
  // and "error 5" fits exactly. An error of two digits would lose its last one, so the cases using
  // this keep to error 5.
  for (int i = 0; i < 4; ++i) out += c.open("A.TXT").substr(0, 7) + ";";
  return out;
}

class ForwardingFileSystemTest : public ::testing::TestWithParam<WorldKind> {};

TEST_P(ForwardingFileSystemTest, FailsTheCallsNamedAndLeavesTheFilesAsTheyWere) {
  struct Case {
    const char* what;
    // The values of a fault stand in this order: kind of call, name, first call hit, number of
    // calls hit, error, bytes let through. Where the error is 0 or left out, the cases expect 5,
    // or 39 for a write.
    std::vector<CallFault> faults;
    std::function<std::string(Calls&)> act;
    std::string gave;
    // Afterwards: the bytes of A.TXT, B.TXT and C.TXT, "none" where missing.
    std::vector<std::string> files = {"abcdef", "none", "none"};
  };
  const Case cases[] = {
      {"no fault: every call passes on",
       {},
       [](Calls& c) {
         // C.TXT has to be written before the search can list it and before the rename can move it
         // to B.TXT, which is why B.TXT holds "xy" in the end.
         return join({c.open("A.TXT"), c.write("C.TXT", "xy"), c.find("*.TXT"),
                      c.rename("C.TXT", "B.TXT")});
       },
       "'abcdef' 2/0 [A.TXT C.TXT] done",
       {"abcdef", "xy", "none"}},
      {"an open fails once with the error given, then works",
       {{Call::Open, "A.TXT", 1, 1, 32}},
       [](Calls& c) {
         return join({c.open("A.TXT"), c.open("A.TXT")});
       },
       "error 32 'abcdef'"},
      {"the name matches without regard to case or directory",
       {{Call::Open, "a.txt", 1, 1, 5}},
       [](Calls& c) { return c.open("A.TXT"); },
       "error 5"},
      {"the count starts at `from` and goes on for `times`",
       {{Call::Open, "A.TXT", 2, 2, 0}},
       four_opens,
       "'abcdef;error 5;error 5;'abcdef;"},
      {"times 0 fails every call from `from` on",
       {{Call::Open, "A.TXT", 2, 0, 0}},
       four_opens,
       "'abcdef;error 5;error 5;error 5;"},
      {"other kinds and other names pass on",
       {{Call::Erase, "B.TXT"}, {Call::Open, "C.TXT"}},
       [](Calls& c) {
         return join({c.open("A.TXT"), c.erase("A.TXT")});
       },
       "'abcdef' done",
       {"none", "none", "none"}},
      {"the fault added first decides",
       {{Call::Open, "A.TXT", 1, 1, 32}, {Call::Open, "", 1, 1, 2}},
       [](Calls& c) { return c.open("A.TXT"); },
       "error 32"},
      {"a create fails and the file keeps its bytes",
       {{Call::Create, "A.TXT"}},
       [](Calls& c) { return c.write("A.TXT", "new"); },
       "error 5"},
      {"a device open fails with the error given",
       {{Call::Device, "A.TXT", 1, 1, 19}},
       [](Calls& c) { return c.device("A.TXT"); },
       "error 19"},
      {"an erase fails and the file stays",
       {{Call::Erase, "A.TXT", 1, 1, 32}},
       [](Calls& c) {
         return join({c.erase("A.TXT"), c.open("A.TXT")});
       },
       "error 32 'abcdef'"},
      {"a rename fails and the file keeps its name",
       {{Call::Rename, "A.TXT"}},
       [](Calls& c) {
         // The fault is matched against the old name. It gives no count, so it hits the first
         // rename only, and the same request then succeeds.
         return join({c.rename("A.TXT", "B.TXT"), c.rename("A.TXT", "B.TXT")});
       },
       "error 5 done",
       {"none", "abcdef", "none"}},
      {"a search finds nothing, once",
       {{Call::Find, "*.TXT"}},
       [](Calls& c) {
         return join({c.find("*.TXT"), c.find("*.TXT")});
       },
       "[] [A.TXT]"},
      {"a search for existence finds nothing, once",
       {{Call::Find, "A.TXT"}},
       [](Calls& c) {
         // An existence check counts as a `Find` call. The first one uses up the fault, the second
         // sees A.TXT, and B.TXT is truly missing.
         return join({c.exists("A.TXT"), c.exists("A.TXT"), c.exists("B.TXT")});
       },
       "not there there not there"},
      {"a read stops short after the bytes given",
       {{Call::Read, "A.TXT", 1, 1, 0, 2}},
       [](Calls& c) { return c.read_twice("A.TXT", 0); },
       "'ab' 'abcdef'"},
      {"only the second read fails, and gives nothing",
       {{Call::Read, "A.TXT", 2}},
       [](Calls& c) { return c.read_twice("A.TXT", 1); },
       "'abcdef' ''"},
      {"a write stops short: the bytes before are written, the error is the disk's",
       {{Call::Write, "C.TXT", 1, 1, 0, 3}},
       [](Calls& c) { return c.write("C.TXT", "hello"); },
       "3/39",
       {"abcdef", "none", "hel"}},
      {"a write fails with the error given and writes nothing",
       {{Call::Write, "C.TXT", 1, 1, 19}},
       [](Calls& c) { return c.write("C.TXT", "hello"); },
       "0/19",
       {"abcdef", "none", ""}},
      {"the third write of a file fails, the ones after go on",
       {{Call::Write, "C.TXT", 3}},
       [](Calls& c) { return c.create("C.TXT", "wxyz"); },
       "wx-(39)z",
       {"abcdef", "none", "wxz"}},
      {"a write of no more bytes than the fault lets through goes through whole",
       {{Call::Write, "C.TXT", 1, 1, 0, 5}},
       [](Calls& c) { return c.write("C.TXT", "hello"); },
       "5/0",
       {"abcdef", "none", "hello"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new world and a new forwarder for each case keep files, faults and call counts from
    // leaking into the next one.
    std::unique_ptr<FileWorld> world = GetParam().make();
    world->put("A.TXT", "abcdef");
    Calls calls(*world);
    for (const CallFault& fault : c.faults) calls.files().fail(fault);
    EXPECT_EQ(c.act(calls), c.gave);
    const char* names[] = {"A.TXT", "B.TXT", "C.TXT"};
    for (std::size_t i = 0; i < 3; ++i) {
      // The world is asked directly, so no fault can colour the result. A missing file gives
      // "none" and an empty one gives "", which tells a file never made from one made but never
      // written.
      EXPECT_EQ(world->contents(names[i]).value_or("none"), c.files[i]) << names[i];
    }
  }
}

TEST_P(ForwardingFileSystemTest, CountsTheCallsMadeAndLiftsItsFaults) {
  std::unique_ptr<FileWorld> world = GetParam().make();
  world->put("A.TXT", "abcdef");
  Calls calls(*world);
  calls.files().fail({Call::Open, "A.TXT", 1, 0, 0});
  EXPECT_EQ(calls.open("A.TXT"), "error 5");
  EXPECT_EQ(calls.open("a.txt"), "error 5");
  calls.files().clear_faults();
  EXPECT_EQ(calls.read_twice("A.TXT", 3), "'abcdef' 'def'");
  // Clearing the faults keeps the counts. Failed calls count too, whatever the case of the name:
  // two refused opens and the one inside `read_twice` make 3.
  EXPECT_EQ(calls.files().count(Call::Open, "A.TXT"), 3);
  EXPECT_EQ(calls.files().count(Call::Read, "A.TXT"), 2);
  EXPECT_EQ(calls.files().count(Call::Open, "B.TXT"), 0);
  EXPECT_EQ(calls.files().count(Call::Open), 3);
  EXPECT_EQ(calls.files().count(Call::Create), 0);
}

TEST_P(ForwardingFileSystemTest, LetsATestStepInAndChangeWhatACallGives) {
  std::unique_ptr<FileWorld> world = GetParam().make();
  world->put("A.TXT", "abcdef");
  world->put("B.TXT", "b");
  Calls calls(*world);
  std::vector<std::string> seen;
  // The hook appends through the world, not through `calls`, so its own change is neither counted
  // nor passed to the hook again.
  calls.files().before = [&](Call call, const std::string&) {
    // Another program lengthens A.TXT just before each of our opens.
    if (call == Call::Open) world->append("A.TXT", 1, '+');
    seen.push_back(call == Call::Open ? "open" : call == Call::Find ? "find" : "other");
  };
  calls.files().on_find = [](std::vector<platform::DirEntry>& found) {
    found.erase(std::remove_if(found.begin(), found.end(),
                               [](const platform::DirEntry& e) { return e.name == "B.TXT"; }),
                found.end());
  };
  // A file that claims a length of its own.
  calls.files().on_open = [](const std::string&, std::unique_ptr<platform::File> file) {
    // The wrapper takes over the opened file and answers 3 as its length, so the caller asks for 3
    // bytes although the file holds 7.
    return std::unique_ptr<platform::File>(std::make_unique<ClaimedSizeFile>(std::move(file), 3));
  };
  // The fault leaves the first read alone, which gives the claimed 3 bytes, and lets only 1 byte
  // of the second through, hence 'a'.
  calls.files().fail({Call::Read, "A.TXT", 2, 1, 0, 1});
  EXPECT_EQ(calls.find("*.TXT"), "[A.TXT]");
  // The read fault still applies to the file the hook gave.
  EXPECT_EQ(calls.read_twice("A.TXT", 0), "'abc' 'a'");
  EXPECT_EQ(world->contents("A.TXT"), "abcdef+");
  // The two reads are missing here: the hook is not called for them.
  EXPECT_EQ(seen, (std::vector<std::string>{"find", "open"}));
}

// The lasting faults of a name, over the in-memory file system.
TEST(LastingFaults, AFileHeldByAnotherProgramFailsToOpenWithTheFaultGiven) {
  MemoryFileSystem memory;
  ForwardingFileSystem files(memory);
  memory.put("CUST.DBF", "table");
  memory.put("CUST.CDX", "index");
  // Unlike a counted fault, this one holds until it is cleared. Its name matches in any case, as
  // the three spellings of this table's name show.
  files.refuse_opens("cust.dbf", 32);
  platform::OpenResult held = files.open_shared("Cust.Dbf");
  EXPECT_EQ(held.file, nullptr);
  EXPECT_EQ(held.dos_error, 32);
  EXPECT_NE(files.open_shared("CUST.CDX").file, nullptr);
  // The fault belongs to the name: it holds for a file not there at all.
  files.refuse_opens("ORDERS.IDX", 5);
  // The error is the fault's 5, not one for a missing file, so the fault decides before the file
  // is looked for.
  EXPECT_EQ(files.open_shared("orders.idx").dos_error, 5);
  files.clear_faults("CUST.DBF");
  EXPECT_NE(files.open_shared("CUST.DBF").file, nullptr);
}

TEST(LastingFaults, CreateFailsWithTheFaultGivenAndLeavesTheFileAlone) {
  MemoryFileSystem memory;
  ForwardingFileSystem files(memory);
  memory.put("CUST.STR", "old");
  files.refuse_creates("CUST.STR", 19);
  // A create would otherwise empty an existing file, so the fault has to act before the in-memory
  // file system is reached; the old bytes below prove it.
  platform::OpenResult created = files.create("cust.str");
  EXPECT_EQ(created.file, nullptr);
  EXPECT_EQ(created.dos_error, 19);
  EXPECT_EQ(memory.contents("CUST.STR"), "old");
}

TEST(LastingFaults, AWriteLimitCutsTheWriteThatCrossesItUntilLifted) {
  MemoryFileSystem memory;
  ForwardingFileSystem files(memory);
  // The limit is a total for the name, not for each write: 10 bytes fit, the next 6 would make 16,
  // so 2 are taken to reach 12 and the rest is refused with 39.
  files.limit_writes("CUST.STR", 12);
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
  EXPECT_EQ(memory.contents("CUST.STR"), "0123456789ab");

  // The limit is lifted for a file already open, so it is looked up at each write and not fixed at
  // the create.
  files.clear_faults("cust.str");
  platform::WriteResult retry = file.write(std::string_view("cdef"));
  EXPECT_EQ(retry.taken, 4u);
  EXPECT_EQ(retry.dos_error, 0);
  EXPECT_EQ(memory.contents("CUST.STR"), "0123456789abcdef");
}

TEST(LastingFaults, AWriteLimitCountsEveryFileOfThatNameAndItsOwnError) {
  MemoryFileSystem memory;
  ForwardingFileSystem files(memory);
  files.limit_writes("OUT.TXT", 5, 31);
  // The first file is closed at the end of this statement, yet its 3 bytes still count: the second
  // file, created anew under the same name, has only 2 of the 5 left. The last argument of the
  // limit replaces the usual 39.
  EXPECT_EQ(files.create("OUT.TXT").file->write(std::string_view("123")).dos_error, 0);
  platform::WriteResult second = files.create("out.txt").file->write(std::string_view("4567"));
  EXPECT_EQ(second.taken, 2u);
  EXPECT_EQ(second.dos_error, 31);
}

TEST(CallRecord, RecordsEveryRequestAsTheProgramNamedItWithItsOutcome) {
  MemoryFileSystem memory;
  ForwardingFileSystem files(memory);
  memory.put("CUST.DBF", "table");
  memory.put("CUST.STR", "old");
  memory.put("CUST.BAK", "older");
  files.refuse_opens("CUST.CDX", 32);

  EXPECT_NE(files.open_shared("cust.dbf").file, nullptr);
  EXPECT_EQ(files.open_shared("cust.cdx").dos_error, 32);
  EXPECT_EQ(files.erase("Cust.Bak"), 0);
  EXPECT_EQ(files.rename("cust.str", "CUST.Bak"), 0);
  platform::OpenResult list = files.create("cust.str");
  list.file->write(std::string_view("page"));
  EXPECT_EQ(files.erase("gone.txt"), 2);

  const std::vector<FileEvent>& events = files.events();
  // The count must be asserted before the entries are indexed. Failed requests are among them: the
  // refused open and the erase of a missing file.
  ASSERT_EQ(events.size(), 7u);
  auto expect = [&](std::size_t i, FileEvent::Kind kind, const char* name, int error) {
    EXPECT_EQ(events[i].kind, kind) << i;
    EXPECT_EQ(events[i].name, name) << i;
    EXPECT_EQ(events[i].dos_error, error) << i;
  };
  expect(0, FileEvent::Kind::OpenShared, "cust.dbf", 0);
  expect(1, FileEvent::Kind::OpenShared, "cust.cdx", 32);
  expect(2, FileEvent::Kind::Erase, "Cust.Bak", 0);
  expect(3, FileEvent::Kind::Rename, "cust.str", 0);
  // A rename is one event: `name` holds the old name, `new_name` the one asked for.
  EXPECT_EQ(events[3].new_name, "CUST.Bak");
  expect(4, FileEvent::Kind::Create, "cust.str", 0);
  expect(5, FileEvent::Kind::Write, "cust.str", 0);
  EXPECT_EQ(events[5].bytes, 4u);
  expect(6, FileEvent::Kind::Erase, "gone.txt", 2);

  files.clear_events();
  EXPECT_TRUE(files.events().empty());
  // Clearing the record leaves the files alone. Each keeps the spelling of the call that made it
  // or renamed it last, and capitals sort before small letters, so cust.str comes last.
  EXPECT_EQ(memory.paths(), (std::vector<std::string>{"CUST.Bak", "CUST.DBF", "cust.str"}));
}

// `world_kinds` supplies the worlds, so a test above written with TEST_P runs against each of
// them; the plain TEST ones run once, over the in-memory file system.
INSTANTIATE_TEST_SUITE_P(Both, ForwardingFileSystemTest, ::testing::ValuesIn(world_kinds()),
                         world_label<::testing::TestParamInfo<WorldKind>>);

}  // namespace
}  // namespace korvide::testing

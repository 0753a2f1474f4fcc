// The file rules every FileSystem keeps, run against the POSIX file system
// in a fresh temporary directory and against the in-memory one.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/file_world.h"

namespace korvide::testing {
namespace {

using platform::DirEntry;
using platform::File;

std::string read_all(File& file) {
  std::string out(file.size(), '\0');
  std::size_t n = file.read_at(0, {reinterpret_cast<std::uint8_t*>(out.data()), out.size()});
  out.resize(n);
  return out;
}

class FileSystemBehaviour : public ::testing::TestWithParam<WorldKind> {
 protected:
  void SetUp() override { world_ = GetParam().make(); }

  platform::FileSystem& files() { return world_->files(); }
  std::string name(const std::string& relative) { return world_->name(relative); }

  std::vector<std::string> found(const std::string& spec) {
    std::vector<std::string> names;
    for (const DirEntry& entry : files().find(name(spec))) names.push_back(entry.name);
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string opened_bytes(const std::string& relative) {
    platform::OpenResult opened = files().open_shared(name(relative));
    if (!opened.file) return "<error " + std::to_string(opened.dos_error) + ">";
    return read_all(*opened.file);
  }

  std::unique_ptr<FileWorld> world_;
};

TEST_P(FileSystemBehaviour, NamesAreMatchedWithoutRegardToCaseOrSeparator) {
  world_->put("Data/Sub/Cust.Dbf", "table bytes");
  for (const char* spelling :
       {"Data/Sub/Cust.Dbf", "DATA/SUB/CUST.DBF", "data\\sub\\cust.dbf", "dAtA\\Sub/cUsT.dBf"}) {
    EXPECT_EQ(opened_bytes(spelling), "table bytes") << spelling;
  }
  std::vector<DirEntry> entries = files().find(name("data\\SUB\\*.dbf"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "CUST.DBF");
  EXPECT_EQ(entries[0].size, 11u);
  // The name handed out opens the same file again.
  EXPECT_EQ(opened_bytes("data/sub/" + entries[0].name), "table bytes");
}

TEST_P(FileSystemBehaviour, WildcardsFollowOurRules) {
  for (const char* file : {"CUST.DBF", "cust.cdx", "Cust", "CUSTOLD.CDX", "CU.DBF", "ORDERS.NTX",
                           "A.B.C", "CUST.", "X"}) {
    world_->put(file, "x");
  }
  using Names = std::vector<std::string>;
  const Names all = {"A.B.C",    "CU.DBF",      "CUST",       "CUST.", "CUST.CDX",
                     "CUST.DBF", "CUSTOLD.CDX", "ORDERS.NTX", "X"};
  struct Case {
    const char* spec;
    Names names;
  };
  const Case cases[] = {
      {"CUST.*", {"CUST", "CUST.", "CUST.CDX", "CUST.DBF"}},  // ".*" takes the bare name too
      {"cust.*", {"CUST", "CUST.", "CUST.CDX", "CUST.DBF"}},
      {"*.*", all},
      {"*", all},
      {"*.CDX", {"CUST.CDX", "CUSTOLD.CDX"}},
      {"CUST.?DX", {"CUST.CDX"}},
      {"C?ST.DBF", {"CUST.DBF"}},
      {"??.DBF", {"CU.DBF"}},
      {"?", {"X"}},
      {"CUST", {"CUST"}},
      {"CUST.DBF", {"CUST.DBF"}},
      {"CUST*", {"CUST", "CUST.", "CUST.CDX", "CUST.DBF", "CUSTOLD.CDX"}},
      {"C*T", {"CUST"}},
      {"*.C", {"A.B.C"}},  // "*" runs over periods
      {"A.*", {"A.B.C"}},
      {"CU*.DBF", {"CU.DBF", "CUST.DBF"}},
      {"CUST.DB", {}},
      {"CUST.DBFX", {}},
      {"?CUST.*", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(found(c.spec), c.names) << "spec \"" << c.spec << "\"";
  }
}

TEST_P(FileSystemBehaviour, HiddenFilesAndDirectoriesAreNeverListed) {
  world_->put(".hidden.dbf", "h");
  world_->put("SHOWN.DBF", "s");
  world_->put_directory("DIR.DBF");
  world_->put("DIR.DBF/INNER.DBF", "i");
  world_->put(".secret/INNER.DBF", "i");
  EXPECT_EQ(found("*.*"), std::vector<std::string>{"SHOWN.DBF"});
  EXPECT_EQ(found(".hidden.*"), std::vector<std::string>{});
  EXPECT_EQ(found("dir.dbf/*"), std::vector<std::string>{"INNER.DBF"});
  // A hidden directory is still searched when named; only the names in it count.
  EXPECT_EQ(found(".secret/*"), std::vector<std::string>{"INNER.DBF"});
  // Invisible to the search, but still a file that opens by its name.
  EXPECT_EQ(opened_bytes(".HIDDEN.DBF"), "h");
}

TEST_P(FileSystemBehaviour, ASearchOfAMissingDirectoryFindsNothing) {
  world_->put("CUST.DBF", "x");
  EXPECT_TRUE(files().find(name("NOWHERE/*.*")).empty());
  EXPECT_TRUE(files().find(name("CUST.DBF/*.*")).empty());  // a file is not a directory
  EXPECT_TRUE(files().find(name("*.NTX")).empty());
}

TEST_P(FileSystemBehaviour, OpeningWhatIsNotThereTellsFileFromPath) {
  world_->put("DATA/CUST.DBF", "x");
  EXPECT_EQ(files().open_shared(name("DATA/ORDERS.DBF")).dos_error, 2);
  EXPECT_EQ(files().open_shared(name("NOWHERE/CUST.DBF")).dos_error, 3);
  EXPECT_EQ(files().open_shared(name("DATA/CUST.DBF/X")).dos_error, 3);
  EXPECT_EQ(files().open_shared(name("DATA/ORDERS.DBF")).file, nullptr);
}

TEST_P(FileSystemBehaviour, AnOpenFileSeesWhatAnotherProgramAppends) {
  world_->put("CUST.DBF", "0123456789");
  platform::OpenResult opened = files().open_shared(name("cust.dbf"));
  ASSERT_NE(opened.file, nullptr);
  EXPECT_EQ(opened.file->size(), 10u);
  world_->append("CUST.DBF", 5, '*');
  EXPECT_EQ(opened.file->size(), 15u);
  std::string tail(8, '?');
  EXPECT_EQ(opened.file->read_at(8, {reinterpret_cast<std::uint8_t*>(tail.data()), tail.size()}),
            7u);
  EXPECT_EQ(tail.substr(0, 7), "89*****");
  EXPECT_EQ(opened.file->read_at(15, {reinterpret_cast<std::uint8_t*>(tail.data()), 1}), 0u);
}

TEST_P(FileSystemBehaviour, RenameNeverReplaces) {
  world_->put("CUST.STR", "new listing");
  world_->put("cust.bak", "old listing");
  EXPECT_EQ(files().rename(name("CUST.STR"), name("CUST.BAK")), 80);
  EXPECT_EQ(world_->contents("CUST.STR"), "new listing");
  EXPECT_EQ(world_->contents("cust.bak"), "old listing");

  EXPECT_EQ(files().rename(name("MISSING.STR"), name("OTHER.BAK")), 2);
  EXPECT_EQ(files().rename(name("cust.str"), name("NOWHERE/CUST.BAK")), 3);
  EXPECT_EQ(world_->contents("CUST.STR"), "new listing");

  EXPECT_EQ(files().rename(name("cust.str"), name("CUST.Bak2")), 0);
  EXPECT_EQ(world_->contents("CUST.STR"), std::nullopt);
  EXPECT_EQ(world_->contents("CUST.Bak2"), "new listing");
  EXPECT_EQ(found("CUST.*"), (std::vector<std::string>{"CUST.BAK", "CUST.BAK2"}));
}

TEST_P(FileSystemBehaviour, EraseRemovesOnlyWhatIsThere) {
  world_->put("CUST.BAK", "old");
  world_->put("CUST.STR", "keep");
  EXPECT_EQ(files().erase(name("cust.bak")), 0);
  EXPECT_EQ(world_->contents("CUST.BAK"), std::nullopt);
  EXPECT_EQ(found("CUST.*"), std::vector<std::string>{"CUST.STR"});
  EXPECT_EQ(files().erase(name("CUST.BAK")), 2);
  EXPECT_EQ(files().erase(name("NOWHERE/CUST.BAK")), 3);
}

TEST_P(FileSystemBehaviour, CreateEmptiesTheFileOfThatName) {
  world_->put("List.Str", "an old listing, longer than the new one");
  platform::OpenResult created = files().create(name("LIST.STR"));
  ASSERT_NE(created.file, nullptr) << created.dos_error;
  EXPECT_EQ(created.file->write(std::string_view("new")).taken, 3u);
  EXPECT_EQ(created.file->write(std::string_view(" page")).dos_error, 0);
  // The same file, emptied; no second file beside it.
  EXPECT_EQ(world_->contents("List.Str"), "new page");
  EXPECT_EQ(found("*.*"), std::vector<std::string>{"LIST.STR"});

  platform::OpenResult fresh = files().create(name("Fresh.Str"));
  ASSERT_NE(fresh.file, nullptr);
  EXPECT_EQ(fresh.file->size(), 0u);
  EXPECT_EQ(world_->contents("Fresh.Str"), "");
  EXPECT_EQ(files().create(name("NOWHERE/LIST.STR")).dos_error, 3);
}

TEST_P(FileSystemBehaviour, AReadOnlyFileOpensForReadingButIsNotWritten) {
  world_->put("CUST.DBF", "table");
  world_->make_read_only("CUST.DBF");
  std::vector<DirEntry> entries = files().find(name("CUST.DBF"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].attributes, "RA");

  platform::OpenResult opened = files().open_shared(name("cust.dbf"));
  ASSERT_NE(opened.file, nullptr) << opened.dos_error;
  EXPECT_EQ(read_all(*opened.file), "table");
  // An input never takes a write, and while it is open no create empties
  // it: root, whom the read-only mark does not bind, included.
  platform::WriteResult written = opened.file->write(std::string_view("X"));
  EXPECT_EQ(written.taken, 0u);
  EXPECT_EQ(written.dos_error, 5);
  EXPECT_EQ(files().create(name("CUST.DBF")).dos_error, 5);
  EXPECT_EQ(world_->contents("CUST.DBF"), "table");
}

// An input is opened for reading only, so even a file anyone may write
// refuses the program's writes; and while it is open, a create by any name
// that reaches it (its own, another case, a hard or a symbolic link) leaves
// every byte and is refused as access denied.
TEST_P(FileSystemBehaviour, AnOpenInputIsNeverWrittenNorEmptiedByAnyName) {
  world_->put("CUST.DBF", "table");
  world_->put("OTHER.STR", "other");
  world_->link("CUST.DBF", "HARD.STR", false);
  world_->link("CUST.DBF", "SOFT.STR", true);
  {
    platform::OpenResult input = files().open_shared(name("CUST.DBF"));
    ASSERT_NE(input.file, nullptr) << input.dos_error;
    platform::WriteResult written = input.file->write(std::string_view("X"));
    EXPECT_EQ(written.taken, 0u);
    EXPECT_EQ(written.dos_error, 5);
    for (const char* spelling : {"CUST.DBF", "cust.dbf", "HARD.STR", "soft.str"}) {
      platform::OpenResult created = files().create(name(spelling));
      EXPECT_EQ(created.file, nullptr) << spelling;
      EXPECT_EQ(created.dos_error, 5) << spelling;
    }
    EXPECT_EQ(world_->contents("CUST.DBF"), "table");
    // Files that are no input are created as ever.
    platform::OpenResult other = files().create(name("OTHER.STR"));
    ASSERT_NE(other.file, nullptr) << other.dos_error;
    EXPECT_EQ(world_->contents("OTHER.STR"), "");
  }
  // Once the input is closed the name is an ordinary file again.
  platform::OpenResult created = files().create(name("HARD.STR"));
  ASSERT_NE(created.file, nullptr) << created.dos_error;
  EXPECT_EQ(world_->contents("CUST.DBF"), "");
}

// A directory never opens as an input; a FIFO does, but says it is no
// regular file, so that it is not read as an index.
TEST_P(FileSystemBehaviour, OnlyRegularFilesAreInputsToRead) {
  world_->put_directory("CUST.CDX");
  world_->put_special("ORDERS.CDX");
  EXPECT_EQ(files().open_shared(name("cust.cdx")).dos_error, 31);
  platform::OpenResult special = files().open_shared(name("orders.cdx"));
  ASSERT_NE(special.file, nullptr) << special.dos_error;
  EXPECT_FALSE(special.file->is_regular());
  world_->put("PLAIN.CDX", "x");
  EXPECT_TRUE(files().open_shared(name("PLAIN.CDX")).file->is_regular());
  EXPECT_EQ(found("*.CDX"), std::vector<std::string>{"PLAIN.CDX"});
}

TEST_P(FileSystemBehaviour, AWritableFileIsArchiveOnly) {
  world_->put("CUST.DBF", "table");
  std::vector<DirEntry> entries = files().find(name("*.DBF"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].attributes, "A");
}

// The file a listing is written to before it is put in place: new, hidden
// beside the name it stands in for, and the name and its bytes untouched
// until the replacement.
TEST_P(FileSystemBehaviour, ATemporaryFileIsNewAndHiddenBesideTheNameUntilItReplacesIt) {
  world_->put("Out/List.txt", "earlier");
  world_->put_directory("Out/Sub");
  std::string made;
  std::string second;
  platform::OpenResult temporary = files().create_temporary(name("out/list.txt"), made);
  platform::OpenResult other = files().create_temporary(name("out/list.txt"), second);
  ASSERT_TRUE(temporary.file && other.file);
  EXPECT_NE(made, second);
  const std::string folder = name("out/");
  ASSERT_TRUE(made.starts_with(folder + ".List.txt.korvide-")) << made;
  const std::string relative = "Out/" + made.substr(folder.size());
  EXPECT_EQ(temporary.file->write(std::string_view("new listing")).taken, 11u);
  EXPECT_EQ(world_->contents(relative), "new listing");
  EXPECT_EQ(world_->contents("Out/List.txt"), "earlier");
  EXPECT_EQ(found("out/*"), std::vector<std::string>{"LIST.TXT"});  // hidden, and no directory

  // What follows a length is cut off, and writing goes on from there.
  EXPECT_EQ(temporary.file->cut_to(4), 0);
  temporary.file->write(std::string_view("-more"));
  EXPECT_EQ(world_->contents(relative), "new -more");

  // rename never replaces; replace does, in one step.
  EXPECT_EQ(files().rename(made, name("out/list.txt")), 80);
  EXPECT_EQ(files().replace(made, name("out/list.txt")), 0);
  EXPECT_EQ(world_->contents("Out/List.txt"), "new -more");
  EXPECT_EQ(world_->contents(relative), std::nullopt);
  EXPECT_EQ(opened_bytes("out/list.txt"), "new -more");

  // A directory is never replaced.
  EXPECT_NE(files().replace(second, name("out/sub")), 0);
  EXPECT_EQ(files().erase(second), 0);
}

TEST_P(FileSystemBehaviour, ANameIsLookedAtForWhatItIsAndWhichFileItReaches) {
  world_->put("Cust.dbf", "table");
  world_->link("Cust.dbf", "Other.dbf", false);
  world_->put("Plain.txt", "text");
  world_->put_directory("Dir");
  world_->put_special("Pipe");
  const platform::NameFacts table = files().look_at(name("CUST.DBF"));
  EXPECT_TRUE(table.present);
  EXPECT_FALSE(table.link);
  EXPECT_EQ(table.kind, platform::NameFacts::Kind::Regular);
  EXPECT_EQ(files().look_at(name("other.dbf")).id, table.id);  // one file, two names
  EXPECT_NE(files().look_at(name("plain.txt")).id, table.id);
  EXPECT_EQ(files().look_at(name("dir")).kind, platform::NameFacts::Kind::Directory);
  EXPECT_EQ(files().look_at(name("pipe")).kind, platform::NameFacts::Kind::Fifo);
  const platform::NameFacts missing = files().look_at(name("none.txt"));
  EXPECT_FALSE(missing.present);
  EXPECT_EQ(missing.kind, platform::NameFacts::Kind::Nothing);
  std::string made;
  EXPECT_EQ(files().create_temporary(name("nodir/x.txt"), made).dos_error, 3);
}

INSTANTIATE_TEST_SUITE_P(Both, FileSystemBehaviour, ::testing::ValuesIn(world_kinds()),
                         world_label<::testing::TestParamInfo<WorldKind>>);

}  // namespace
}  // namespace korvide::testing

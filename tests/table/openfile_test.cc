// Opening the table from the command line's names: the completed search
// specification, the driver chosen from the index files found, the attach
// order and directory, the sharing rules and the Default paths.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/cdx_builder.h"
#include "support/dbf_builder.h"
#include "support/idx_builder.h"
#include "support/ntx_builder.h"
#include "table/table_fixture.h"

namespace korvide::table {
namespace {

using testing::CdxBuilder;
using testing::DbfBuilder;
using testing::IdxBuilder;
using testing::NtxBuilder;

// Runs OPENFILE on an in-memory file system and checks which indexes get attached, in what order,
// and what the console shows. The small builders supply the file bytes, and OpenWorld ties
// platform, work area, error report and run state together. A test first puts its files, then sets
// refusals and queues answers, and calls open() last, because the open itself consumes them.
// Afterwards it reads the order names, the recorded open attempts and the console text. An order's
// name tells which file it came from, as a tag is named for its test and an IDX or NTX order takes
// its file's name.
std::string dbf() { return DbfBuilder().field("NAME", 'C', 10).records(1).bytes(); }
// One tag per CDX file, named after it, so the order list shows which files
// were attached and in which order.
std::string cdx(const std::string& tag) { return CdxBuilder().tag(tag, "k").build(); }
// Callers pass NAME before CITY, so a list sorted by tag name would show up as a failure.
std::string cdx2(const std::string& a, const std::string& b) {
  return CdxBuilder().tag(a, "k").tag(b, "k").build();
}
// Stores no name, so the order is called after the file: CUST.IDX gives CUST.
std::string idx() { return IdxBuilder().key("k").build(); }
// No tag name is set, so here too the file's base name becomes the order's name.
std::string ntx() { return NtxBuilder().key("k").build(); }

// Members are built in the order declared, and later ones use earlier ones: files and input refer
// into mp, report takes its platform, and area takes files and report. Moving mp down would use it
// before it exists.
struct OpenWorld {
  OpenWorld() {
    // Directory entries in reverse name order, as a file system that lists
    // in creation order may hand them out: the attach order must not
    // depend on it.
    files.on_find = [](std::vector<platform::DirEntry>& found) {
      // Sorts descending by name. With A.CDX, A1.CDX and AB.CDX the search is handed AB, A1, A, so
      // the expected A, A1, AB can come only from sorting done after the find.
      std::sort(found.begin(), found.end(),
                [](const auto& a, const auto& b) { return a.name > b.name; });
    };
  }
  testing::MemoryPlatform mp;
  testing::ForwardingFileSystem& files = mp.calls;
  testing::ScriptedInput& input = mp.input;
  failure::FailureReport report{mp.platform()};
  WorkArea area{files, report};
  // Carries the table name and index specification into OPENFILE and brings the completed
  // specification back out.
  RunState state;

  // No spec means that /n was not given, which differs from an empty one: for CUST the first
  // completes to "CUST.*", the second to ".*". The result is OPENFILE's own, false when the table
  // is held.
  bool open(const std::string& table, std::optional<std::string> spec = std::nullopt) {
    state.CDBFFILE = table;
    state.CINDXSPEC = std::move(spec);
    return OPENFILE(state, area, files, report);
  }
  std::vector<std::string> orders() {
    std::vector<std::string> out;
    for (const Listed& l : listed(area)) out.push_back(l.name);
    return out;
  }
  // Counts attempts, not successes: a name that does not exist is counted as well. The name must
  // be spelled just as it was passed to the open.
  int opens_of(const std::string& name) const {
    int n = 0;
    for (const auto& e : mp.calls.events())
      if (e.kind == testing::FileEvent::Kind::OpenShared && e.name == name) ++n;
    return n;
  }
};

// Here `files` pairs a path with its bytes, `completed` is the specification expected after the
// open, and `orders` is the full list expected, in attach order.
struct OpenCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;
  std::string table;
  std::optional<std::string> spec;
  std::string completed;
  std::vector<std::string> orders;
  friend void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.what; }
};

class OpenFile : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenFile, AttachesTheIndexesFound) {
  const OpenCase& c = GetParam();
  OpenWorld w;
  for (const auto& [path, bytes] : c.files) w.mp.files.put(path, bytes);
  EXPECT_TRUE(w.open(c.table, c.spec));
  EXPECT_EQ(w.state.CINDXSPEC, c.completed);
  // Silence also proves that decoys stayed unread: "not an index" in CUST.IDX, or "x" in
  // OTHER.CDX, would raise a corruption report if attached.
  EXPECT_EQ(w.mp.console.bytes, "");
  // Compares the whole list, so a structural index attached twice would fail as well as a wrong
  // order.
  EXPECT_EQ(w.orders(), c.orders);
}

INSTANTIATE_TEST_SUITE_P(
    Searches, OpenFile,
    ::testing::Values(
        OpenCase{
            "no /n: the table's name with .*",
            {{"CUST.DBF", dbf()}, {"CUST.CDX", cdx2("NAME", "CITY")}, {"ARCH.CDX", cdx("ARCH")}},
            "CUST",
            std::nullopt,
            "CUST.*",
            {"NAME", "CITY"}},
        OpenCase{"a table with a directory is searched and attached there",
                 {{"C:/DATA/CUST.DBF", dbf()},
                  {"C:/DATA/CUST.IDX", idx()},
                  {"CUST.IDX", "not an index"}},
                 "C:\\DATA\\CUST",
                 std::nullopt,
                 "C:\\DATA\\CUST.*",
                 {"CUST"}},
        OpenCase{"/n with a bare name",
                 {{"CUST.DBF", dbf()}, {"ORDIDX.IDX", idx()}},
                 "CUST",
                 "ORDIDX",
                 "ORDIDX.*",
                 {"ORDIDX"}},
        OpenCase{"/n with a directory and *.NTX",
                 {{"CUST.DBF", dbf()},
                  {"C:/IDX/BYNAME.NTX", ntx()},
                  {"C:/IDX/BYCITY.NTX", ntx()},
                  {"C:/IDX/OTHER.CDX", "x"}},
                 "CUST",
                 "C:\\IDX\\*.NTX",
                 "C:\\IDX\\*.NTX",
                 {"BYCITY", "BYNAME"}},
        OpenCase{"/n with nothing: .* finds no index file, the structural one is attached",
                 {{"CUST.DBF", dbf()}, {"CUST.CDX", cdx("NAME")}, {"X.IDX", idx()}},
                 "CUST",
                 "",
                 ".*",
                 {"NAME"}},
        OpenCase{"/n NONE: no index found, the structural index is still attached",
                 {{"CUST.DBF", dbf()}, {"CUST.FPT", "memo"}, {"CUST.CDX", cdx("NAME")}},
                 "CUST",
                 "NONE",
                 "NONE.*",
                 {"NAME"}},
        OpenCase{"/n whose directory has a period gets .* after its file name",
                 {{"CUST.DBF", dbf()}, {"C:/MY.DIR/CUST.IDX", idx()}},
                 "CUST",
                 "C:\\MY.DIR\\CUST",
                 "C:\\MY.DIR\\CUST.*",
                 {"CUST"}},
        OpenCase{"/n with a POSIX directory",
                 {{"CUST.DBF", dbf()}, {"idx/cust.ntx", ntx()}},
                 "CUST",
                 "./idx/cust",
                 "./idx/cust.*",
                 {"CUST"}},
        OpenCase{"/n with a period in the file name is used as given",
                 {{"CUST.DBF", dbf()}, {"CUST.IDX", idx()}, {"CUST.NTX", ntx()}},
                 "CUST",
                 "CUST.NTX",
                 "CUST.NTX",
                 {"CUST"}},
        OpenCase{
            "A.CDX, A1.CDX, AB.CDX attach in name order",
            {{"T.DBF", dbf()}, {"AB.CDX", cdx("AB")}, {"A.CDX", cdx("A")}, {"A1.CDX", cdx("A1")}},
            "T",
            "*.CDX",
            "*.CDX",
            {"A", "A1", "AB"}},
        OpenCase{"CDX beside NTX: the CDX driver, the NTX ignored",
                 {{"CUST.DBF", dbf()}, {"CUST.CDX", cdx("NAME")}, {"CUST.NTX", ntx()}},
                 "CUST",
                 std::nullopt,
                 "CUST.*",
                 {"NAME"}},
        OpenCase{"IDX beside NTX: the IDX attached, the NTX ignored",
                 {{"CUST.DBF", dbf()}, {"CUST.IDX", idx()}, {"CUST.NTX", ntx()}},
                 "CUST",
                 std::nullopt,
                 "CUST.*",
                 {"CUST"}},
        OpenCase{"CDX beside IDX: only CDX files",
                 {{"CUST.DBF", dbf()}, {"ZIP.CDX", cdx("ZIP")}, {"AAA.IDX", idx()}},
                 "CUST",
                 "*.*",
                 "*.*",
                 {"ZIP"}},
        OpenCase{"the structural index first, then the other CDX files, it once",
                 {{"CUST.DBF", dbf()},
                  {"CUST.CDX", cdx2("NAME", "CITY")},
                  {"ARCH.CDX", cdx("ARCH")},
                  {"ZIP.CDX", cdx("ZIP")}},
                 "CUST",
                 "*.CDX",
                 "*.CDX",
                 {"NAME", "CITY", "ARCH", "ZIP"}},
        OpenCase{"a name that only begins like the table's is attached",
                 {{"CUST.DBF", dbf()}, {"CUST.CDX", cdx("NAME")}, {"CUSTOLD.CDX", cdx("OLD")}},
                 "CUST",
                 "*.CDX",
                 "*.CDX",
                 {"NAME", "OLD"}},
        OpenCase{"a lower-case table name still finds its structural index once",
                 {{"cust.dbf", dbf()}, {"cust.cdx", cdx("NAME")}},
                 "cust",
                 std::nullopt,
                 "cust.*",
                 {"NAME"}},
        OpenCase{
            "/n *.IDX with a structural CDX: its tags, then the IDX files",
            {{"CUST.DBF", dbf()}, {"CUST.CDX", cdx("NAME")}, {"B.IDX", idx()}, {"A.IDX", idx()}},
            "CUST",
            "*.IDX",
            "*.IDX",
            {"NAME", "A", "B"}},
        OpenCase{"the table in a directory: its CDX passes the bare-name test",
                 {{"data/CUST.DBF", dbf()},
                  {"data/CUST.CDX", cdx("NAME")},
                  {"data/OTHER.CDX", cdx("OTHER")}},
                 "data/CUST",
                 "data/*.CDX",
                 "data/*.CDX",
                 {"NAME", "OTHER"}},
        OpenCase{
            "no index file at all", {{"CUST.DBF", dbf()}}, "CUST", std::nullopt, "CUST.*", {}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(OpenFileRules, DriverFollowsTheKindFound) {
  // Both drivers read every table kind and letter, so the driver shows in
  // what it attaches and in the subsystem that names a damaged table: the
  // IDX file found picks the compact driver, an NTX file the other.
  struct Case {
    const char* index_file;
    std::string index_bytes;
    const char* driver;
  } cases[] = {{"R.IDX", idx(), "DBFCDX"}, {"R.NTX", ntx(), "DBFNTX"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index_file);
    OpenWorld sound;
    sound.mp.files.put("R.DBF", DbfBuilder().field("RATE", 'F', 10, 2).bytes());
    sound.mp.files.put(c.index_file, c.index_bytes);
    EXPECT_TRUE(sound.open("R"));
    EXPECT_EQ(sound.area.FIELD_LIST().size(), 1u);
    EXPECT_EQ(sound.orders(), std::vector<std::string>{"R"});
    EXPECT_EQ(sound.opens_of(c.index_file), 1);

    OpenWorld damaged;
    // Field type X makes the table itself unreadable, so the report comes from whichever driver
    // was chosen.
    damaged.mp.files.put("R.DBF", DbfBuilder().field("RATE", 'X', 10, 2).bytes());
    damaged.mp.files.put(c.index_file, c.index_bytes);
    // Turns the end of the run into a value. A normal return gives an empty optional, which
    // differs from 1, so an open that did not stop fails the check too. No answer is queued, so
    // the prompt ends the run.
    EXPECT_EQ(
        [&]() -> std::optional<int> {
          try {
            damaged.open("R");
          } catch (const base::RunEnded& end) {
            return end.exit_code;
          }
          return std::nullopt;
        }(),
        1);
    // Looks for a fragment because the console also holds the prompt and the call trace.
    EXPECT_NE(damaged.mp.console.bytes.find(std::string("Error ") + c.driver +
                                            "/1012  Corruption detected: R.DBF"),
              std::string::npos)
        << damaged.mp.console.bytes;
  }
}

TEST(OpenFileRules, FileWithoutExtensionEndingInCdxCounts) {
  OpenWorld w;
  w.mp.files.put("CUST.DBF", dbf());
  // The name has no extension but ends in CDX, which is enough for the search to count it as a CDX
  // file.
  w.mp.files.put("ABCDX", cdx("ABC"));
  w.input.answers.push_back("D");
  EXPECT_TRUE(w.open("CUST", "ABCDX"));
  // Passed to the attach, which looks for ABCDX.IDX, then ABCDX.CDX.
  EXPECT_EQ(w.opens_of("ABCDX.IDX"), 1);
  // Neither name with an extension exists, so the attach fails on both and the single D answers
  // one report, about the second name. The open still returns true.
  EXPECT_EQ(w.opens_of("ABCDX.CDX"), 1);
  EXPECT_EQ(w.mp.console.bytes,
            report_text("Error DBFCDX/1003  Open error: ABCDX.CDX", 2, "Quit, Retry, Default"));
}

TEST(OpenFileRules, HeldTableGivesFalse) {
  OpenWorld w;
  w.mp.files.put("CUST.DBF", dbf());
  w.mp.files.put("CUST.CDX", cdx("NAME"));
  w.mp.files.put("ZIP.CDX", cdx("ZIP"));
  // Error 32 stands for a file held by someone else. It gives a false result without a question,
  // unlike error 5, which is reported.
  w.mp.calls.refuse_opens("CUST.DBF", 32);
  EXPECT_FALSE(w.open("CUST", "*.CDX"));
  EXPECT_EQ(w.mp.console.bytes, "");
  // Neither the index found by the search nor the structural one may be touched once the table is
  // refused.
  EXPECT_EQ(w.opens_of("ZIP.CDX"), 0);
  EXPECT_EQ(w.opens_of("CUST.CDX"), 0);
}

TEST(OpenFileRules, HeldTableGivesFalseForEveryDriver) {
  // The first two names select the compact and the NTX driver. NOTHING does not match CUST.*, so
  // the third pass runs with no index found.
  for (const char* index : {"CUST.IDX", "CUST.NTX", "NOTHING"}) {
    OpenWorld w;
    w.mp.files.put("CUST.DBF", dbf());
    w.mp.files.put(index, std::string(index).ends_with("NTX") ? ntx() : idx());
    w.mp.calls.refuse_opens("CUST.DBF", 32);
    EXPECT_FALSE(w.open("CUST")) << index;
    EXPECT_EQ(w.mp.console.bytes, "") << index;
  }
}

TEST(OpenFileRules, HeldIndexIsLeftOutSilently) {
  OpenWorld w;
  w.mp.files.put("CUST.DBF", dbf());
  w.mp.files.put("A.NTX", ntx());
  w.mp.files.put("B.NTX", ntx());
  w.mp.files.put("C.NTX", ntx());
  // Only the middle file is held, so the result shows that the attach loop passes over it and
  // reaches C.
  w.mp.calls.refuse_opens("B.NTX", 32);
  EXPECT_TRUE(w.open("CUST", "*.NTX"));
  EXPECT_EQ(w.mp.console.bytes, "");
  EXPECT_EQ(w.orders(), (std::vector<std::string>{"A", "C"}));
}

TEST(OpenFileRules, IndexOpenErrorDefaultGoesOn) {
  OpenWorld w;
  w.mp.files.put("CUST.DBF", dbf());
  w.mp.files.put("A.NTX", ntx());
  w.mp.files.put("B.NTX", ntx());
  // Ten bytes open without trouble but cannot be read as an index, which leads to a different
  // report from the refused B.NTX.
  w.mp.files.put("C.NTX", std::string(10, 'x'));
  w.mp.files.put("D.NTX", ntx());
  w.mp.calls.refuse_opens("B.NTX", 5);
  // One answer for B and one for C, consumed in name order. Too few would end the run at the
  // second prompt.
  w.input.answers.push_back("D");
  w.input.answers.push_back("D");
  EXPECT_TRUE(w.open("CUST", "*.NTX"));
  // Retry belongs to the open error alone. The corruption report offers Quit and Default and
  // carries no DOS error number.
  EXPECT_EQ(w.mp.console.bytes,
            report_text("Error DBFNTX/1003  Open error: B.NTX", 5, "Quit, Retry, Default") +
                report_text("Error DBFNTX/1012  Corruption detected: C.NTX", std::nullopt,
                            "Quit, Default"));
  EXPECT_EQ(w.orders(), (std::vector<std::string>{"A", "D"}));
}

TEST(OpenFileRules, StructuralIndexRefusedAtOpenIsTriedAgainByName) {
  OpenWorld w;
  w.mp.files.put("CUST.DBF", dbf());
  w.mp.files.put("CUST.CDX", cdx("NAME"));
  w.mp.calls.refuse_opens("CUST.CDX", 5);
  // One answer is enough: the refusal during the table open asks nothing, and only the later
  // attach puts the question.
  w.input.answers.push_back("D");
  EXPECT_TRUE(w.open("CUST"));
  // The open leaves it out without a word; the attach by the index's own
  // name then reports it, trying no other file.
  EXPECT_EQ(w.mp.console.bytes,
            report_text("Error DBFCDX/1003  Open error: CUST.CDX", 5, "Quit, Retry, Default"));
  EXPECT_EQ(w.opens_of("CUST.IDX"), 0);
  EXPECT_TRUE(w.orders().empty());
}

TEST(OpenFileRules, TableOpenDefaultGoesOnWithoutATable) {
  OpenWorld w;
  w.mp.files.put("CUST.DBF", dbf());
  w.mp.files.put("A.IDX", idx());
  w.mp.files.put("B.IDX", idx());
  w.mp.calls.refuse_opens("CUST.DBF", 5);
  // The first D answers the table's open error, the other two the attaches of A.IDX and B.IDX,
  // which each find no table in the work area.
  for (int i = 0; i < 3; ++i) w.input.answers.push_back("D");
  EXPECT_TRUE(w.open("CUST", "*.IDX"));
  // The flag marks a held file. Error 5 was reported and answered, so it stays clear and OPENFILE
  // returns true.
  EXPECT_FALSE(w.area.OPEN_FAILED());
  std::string not_in_use =
      report_text("Error DBCMD/2001  Workarea not in use", std::nullopt, "Quit, Default");
  EXPECT_EQ(w.mp.console.bytes,
            report_text("Error DBFCDX/1001  Open error: CUST.DBF", 5, "Quit, Retry, Default") +
                not_in_use + not_in_use);
}

TEST(OpenFileRules, QuitTraceNamesOpenfile) {
  OpenWorld w;
  w.mp.files.put("CUST.DBF", dbf());
  // Three bytes make the index unreadable. With no answer queued, the corruption prompt ends the
  // run from inside the attach.
  w.mp.files.put("A.NTX", std::string(3, 'x'));
  std::optional<int> exit;
  try {
    w.open("CUST", "*.NTX");
  } catch (const base::RunEnded& end) {
    exit = end.exit_code;
  }
  EXPECT_EQ(exit, 1);
  const std::string& text = w.mp.console.bytes;
  // The trace lists the innermost call first, so ORDER_ADD has to appear before OPENFILE.
  std::size_t add = text.find("\r\nCalled from ORDER_ADD(");
  std::size_t open = text.find("\r\nCalled from OPENFILE(");
  // Both positions must be checked first: npos is the largest size_t, so a missing OPENFILE line
  // would pass the comparison below.
  ASSERT_NE(add, std::string::npos) << text;
  ASSERT_NE(open, std::string::npos) << text;
  EXPECT_LT(add, open);
}

TEST(OpenFileRules, NothingIsWritten) {
  OpenWorld w;
  w.mp.files.put("CUST.DBF", dbf());
  w.mp.files.put("CUST.CDX", cdx("NAME"));
  w.mp.files.put("CUST.FPT", "memo");
  w.mp.files.put("ARCH.CDX", cdx("ARCH"));
  EXPECT_TRUE(w.open("CUST", "*.CDX"));
  // Looks at the kind of each recorded event, so anything but a shared open fails and names its
  // file, whether table, memo or index.
  for (const auto& e : w.mp.calls.events())
    EXPECT_EQ(e.kind, testing::FileEvent::Kind::OpenShared) << e.name;
}

}  // namespace
}  // namespace korvide::table

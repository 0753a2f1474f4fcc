// --diff as a user runs it: a real table copied twice, one copy changed with
// python3 as another program would change it, and the built program asked
// what differs; the failures and the destinations on the in-memory platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/cdx_builder.h"
#include "support/dbf_builder.h"
#include "support/paths.h"
#include "support/program_world.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace korvide::testing {
namespace {

const char* const kStudent = "codebase/examples/DATA/STUDENT";

// old/ and new/ each get a copy of the real table and its index.
void copy_student(const TempDir& dir) {
  for (const char* side : {"old", "new"}) {
    for (const char* extension : {".DBF", ".CDX"}) {
      dir.write(std::string(side) + "/STUDENT" + extension,
                read_host_file(realworld(std::string(kStudent) + extension)));
    }
  }
}

// Changes the table's structure with the edits dbf_edit.py takes.
void edit_table(const std::string& path, const std::vector<std::string>& edits) {
  BinaryRequest request;
  request.program = "/usr/bin/python3";
  request.args = {source_dir() + "/tests/support/dbf_edit.py", path};
  request.args.insert(request.args.end(), edits.begin(), edits.end());
  const BinaryRun run = run_binary(request);
  ASSERT_EQ(run.exit_code, 0) << run.err;
}

// The difference lines of a report: the heading and information lines left out.
std::vector<std::string> change_lines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && std::string("+-~>").find(line[0]) != std::string::npos) {
      lines.push_back(line);
    }
  }
  return lines;
}

TEST(DiffRun, EachEditOfARealTableIsToldAsTheOneChangeItIs) {
  struct Case {
    std::vector<std::string> edits;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {{"widen:F_NAME:20"},
       {"~ table record size 41 -> 46", "~ field 2 F_NAME Character 15 -> 20"}},
      // Every later field shifts; only the new one is told.
      {{"insert:2:EMAIL:C:40"},
       {"~ table header size 161 -> 193", "~ table record size 41 -> 81",
        "+ field 2 EMAIL Character 40"}},
      {{"remove:F_NAME"},
       {"~ table header size 161 -> 129", "~ table record size 41 -> 26",
        "- field 2 F_NAME Character 15"}},
      {{"rename:L_NAME:SURNAME"},
       {"- field 3 L_NAME Character 15", "+ field 3 SURNAME Character 15"}},
      {{"retype:ID:C:8"}, {"~ field 1 ID Number 8 -> Character 8"}},
      {{"move:AGE:1"}, {"> field 1 AGE Number 2 (was field 4)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edits.front());
    TempDir dir;
    copy_student(dir);
    edit_table(dir / "new/STUDENT.DBF", c.edits);
    const BinaryRun run = run_korvide({"--diff", "old/STUDENT", "new/STUDENT"}, dir.path());
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(
        run.out.starts_with("# korvide diff old/STUDENT new/STUDENT\n"
                            "== old/STUDENT.DBF -> new/STUDENT.DBF\n"))
        << run.out;
    EXPECT_EQ(change_lines(run.out), c.told) << run.out;
    EXPECT_NE(run.out.find("\n  records 18\n"), std::string::npos) << run.out;
    // Nothing is written beside the tables.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"new", "old"}));
  }
}

TEST(DiffRun, ATableAgainstItselfOrItsCopyTellsNothing) {
  TempDir dir;
  copy_student(dir);
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--diff", "old/STUDENT", "old/STUDENT"},
        std::vector<std::string>{"old/STUDENT.DBF", "/d", "new/student"},
        std::vector<std::string>{"--diff", "--json", "old/STUDENT", "new/STUDENT"}}) {
    const BinaryRun run = run_korvide(words, dir.path());
    EXPECT_EQ(run.exit_code, 0) << words[1] << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
  }
}

// Index files made by the fixture builder beside the real table: the same
// three tags on the old side, then a key changed, a FOR added and a tag
// removed on the new.
TEST(DiffRun, TagEditsAreToldByTagAndEachSideSearchesItsOwnIndexes) {
  TempDir dir;
  copy_student(dir);
  dir.write("old/STUDENT.CDX", CdxBuilder()
                                   .tag("STU_AGE", "AGE")
                                   .tag("STU_ID", "ID")
                                   .tag("STU_NAME", "L_NAME+F_NAME")
                                   .build());
  dir.write(
      "new/STUDENT.CDX",
      CdxBuilder().tag("STU_AGE", "AGE", "AGE>18").tag("STU_NAME", "UPPER(L_NAME+F_NAME)").build());
  BinaryRun run = run_korvide({"--diff", "old/STUDENT", "new/STUDENT"}, dir.path());
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(change_lines(run.out),
            (std::vector<std::string>{"- order STU_ID Id", "~ order STU_AGE Age -> Age FOR AGE>18",
                                      "~ order STU_NAME L_Name+f_Name -> Upper(L_Name+f_Name)"}))
      << run.out;

  // The new side without its index: its own search finds none, and the old
  // side's index is not taken for it.
  std::filesystem::remove(dir / "new/STUDENT.CDX");
  run = run_korvide({"--diff", "old/STUDENT", "new/STUDENT"}, dir.path());
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(change_lines(run.out),
            (std::vector<std::string>{"- order STU_AGE Age", "- order STU_ID Id",
                                      "- order STU_NAME L_Name+f_Name"}))
      << run.out;
}

// A table of a database container: its fields are named by their long
// names, and the flags of a field are part of what it is.
TEST(DiffRun, AContainersLongNamesNameTheFieldsAndTheirFlagsAreCompared) {
  TempDir dir;
  const std::string folder = realworld("infused-dbf/spec/fixtures/foxprodb");
  for (const char* side : {"old", "new"}) {
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      dir.write(std::string(side) + "/" + name, read_host_file(entry.path().string()));
    }
  }
  edit_table(dir / "new/contacts.dbf", {"flags:TITLE:2", "widen:COMPANY_NA:60"});
  const BinaryRun run = run_korvide({"--diff", "old/contacts", "new/contacts"}, dir.path());
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(change_lines(run.out),
            (std::vector<std::string>{"~ table record size 1845 -> 1855",
                                      "~ field 11 company_name Character 50 -> 60",
                                      "~ field 12 title Character 50 -> 50 nullable"}))
      << run.out;
}

TEST(DiffRun, TheJsonFormIsOneLineForThePair) {
  TempDir dir;
  copy_student(dir);
  edit_table(dir / "new/STUDENT.DBF", {"widen:F_NAME:20"});
  const BinaryRun run = run_korvide({"--diff", "old/STUDENT", "new/STUDENT", "--json"}, dir.path());
  EXPECT_EQ(run.exit_code, 1) << run.err;
  ASSERT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
  const nlohmann::json line = nlohmann::json::parse(run.out);
  const nlohmann::json& diff = line.at("diff");
  EXPECT_EQ(diff["old"], "old/STUDENT.DBF");
  EXPECT_EQ(diff["new"], "new/STUDENT.DBF");
  ASSERT_EQ(diff["changes"].size(), 2u) << run.out;
  EXPECT_EQ(diff["changes"][1]["what"], "field");
  EXPECT_EQ(diff["changes"][1]["change"], "changed");
  EXPECT_EQ(diff["changes"][1]["name"], "F_NAME");
  EXPECT_EQ(diff["changes"][1]["old"]["width"], 15);
  EXPECT_EQ(diff["changes"][1]["new"]["width"], 20);
  EXPECT_EQ(diff["info"]["records"]["old"], 18);
}

// A damaged table on either side is a failure of the comparison, told on
// the console; with standard input at its end no question waits.
TEST(DiffRun, ADamagedTableOnEitherSideEndsWithTwoAndNoReport) {
  TempDir dir;
  copy_student(dir);
  dir.write("bad/STUDENT.DBF", read_host_file(dir / "old/STUDENT.DBF").substr(0, 40));
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--diff", "bad/STUDENT", "new/STUDENT"},
        std::vector<std::string>{"--diff", "old/STUDENT", "bad/STUDENT"}}) {
    const BinaryRun run = run_korvide(words, dir.path());
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("Corruption detected: bad/STUDENT.DBF"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Called from DIFF_RUN("), std::string::npos) << run.err;
  }
}

TEST(DiffRun, ReportsInAsciiUnlessStandardOutputIsReadAsUtf8) {
  TempDir dir;
  copy_student(dir);
  // A field name in code page 437: "CAFÉ" with É as 0x90.
  edit_table(dir / "new/STUDENT.DBF", {"rename:L_NAME:CAF%90"});
  const std::vector<std::string> words = {"--diff", "old/STUDENT", "new/STUDENT"};
  EXPECT_NE(run_korvide(words, dir.path()).out.find("\n+ field 3 CAF? Character 15\n"),
            std::string::npos);
  BinaryRequest request;
  request.args = words;
  request.working_dir = dir.path();
  request.extra_env = {"LC_ALL=", "LC_CTYPE=C.UTF-8"};
  EXPECT_NE(run_binary(request).out.find("\n+ field 3 CAF\xC3\x89 Character 15\n"),
            std::string::npos);
  request.args.push_back("--cp437");
  EXPECT_NE(run_binary(request).out.find("\n+ field 3 CAF? Character 15\n"), std::string::npos);
  request.args.pop_back();
  request.args.push_back("/u");
  request.extra_env = {};
  EXPECT_NE(run_binary(request).out.find("CAF\xC3\x89"), std::string::npos);
  // To a file it is UTF-8 whatever the locale.
  request.args.back() = "/odiff.txt";
  const BinaryRun to_file = run_binary(request);
  EXPECT_EQ(to_file.exit_code, 1) << to_file.err;
  EXPECT_EQ(to_file.out, "");
  EXPECT_TRUE(dir.read("diff.txt").starts_with("# korvide diff old/STUDENT new/STUDENT\n"));
  EXPECT_NE(dir.read("diff.txt").find("CAF\xC3\x89"), std::string::npos);
}

// Two trees of real tables: one changed, one the same, one only in each.
void put_trees(const TempDir& dir) {
  const std::string student = read_host_file(realworld(std::string(kStudent) + ".DBF"));
  const std::string rooms = read_host_file(realworld("dbd-xbase/t/rooms.dbf"));
  dir.write("old/STUDENT.DBF", student);
  dir.write("new/student.dbf", student);
  dir.write("old/SUB/ROOMS.DBF", rooms);
  dir.write("new/sub/rooms.dbf", rooms);
  dir.write("old/SUB/GONE.DBF", rooms);
  dir.write("new/ADDED.DBF", student);
}

TEST(DiffRun, TwoTreesAreComparedTableByTableAndTablesOnOneSideAreTold) {
  TempDir dir;
  put_trees(dir);
  BinaryRun run = run_korvide({"--diff", "old", "old/"}, dir.path());
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  EXPECT_EQ(run.out, "");

  dir.write("new/sub/NOTES.TXT", "no table");
  edit_table(dir / "new/student.dbf", {"widen:F_NAME:20"});
  run = run_korvide({"--diff", "old", "new"}, dir.path());
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_TRUE(
      run.out.starts_with("# korvide diff old new\n"
                          "+ table new/ADDED.DBF\n"
                          "== old/STUDENT.DBF -> new/student.dbf\n"
                          "~ table record size 41 -> 46\n"
                          "~ field 2 F_NAME Character 15 -> 20\n"
                          "  records 18\n"
                          "  last update 1997-12-31\n"
                          "  modified "))
      << run.out;
  EXPECT_TRUE(run.out.ends_with("\n- table old/SUB/GONE.DBF\n")) << run.out;
  EXPECT_EQ(run.out.find("ROOMS"), std::string::npos) << "the same structure on both sides";

  run = run_korvide({"--diff", "old", "new", "--json"}, dir.path());
  std::vector<nlohmann::json> lines;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 3u) << run.out;
  EXPECT_EQ(lines[0]["diff"]["changes"][0]["change"], "added");
  EXPECT_EQ(lines[0]["diff"]["changes"][0]["name"], "ADDED.DBF");
  EXPECT_EQ(lines[1]["diff"]["new"], "new/student.dbf");
  EXPECT_EQ(lines[2]["diff"]["changes"][0]["name"], "SUB/GONE.DBF");
  EXPECT_EQ(lines[2]["diff"]["changes"][0]["old"], "old/SUB/GONE.DBF");
}

TEST(DiffRun, ADamagedTableInATreeFailsItsPairAndTheOthersAreCompared) {
  TempDir dir;
  put_trees(dir);
  dir.write("new/sub/rooms.dbf", read_host_file(dir / "old/SUB/ROOMS.DBF").substr(0, 40));
  const BinaryRun run = run_korvide({"--diff", "old", "new"}, dir.path());
  EXPECT_EQ(run.exit_code, 2) << run.err;
  // Named as a listing of it names it.
  EXPECT_NE(run.err.find("Corruption detected: new/sub/rooms.DBF"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("\n+ table new/ADDED.DBF\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n- table old/SUB/GONE.DBF\n"), std::string::npos) << run.out;

  // A table against a directory is neither comparison.
  const BinaryRun mixed = run_korvide({"--diff", "old/STUDENT", "new"}, dir.path());
  EXPECT_EQ(mixed.exit_code, 2);
  EXPECT_NE(mixed.err.find("not one of each"), std::string::npos) << mixed.err;
}

// On the in-memory platform: the failures each side can meet.
void put_pair(MemoryFileSystem& files) {
  DbfBuilder table;
  table.field("NAME", 'C', 20).records(2);
  table.put(files, "OLD/CUST");
  table.put(files, "NEW/CUST");
  files.put("OLD/CUST.CDX", CdxBuilder().tag("NAME", "UPPER(NAME)").build());
  files.put("NEW/CUST.CDX", CdxBuilder().tag("NAME", "UPPER(NAME)").build());
}

TEST(DiffRun, AMissingTableGivesThreeAndAHeldOneFour) {
  struct Case {
    const char* what;
    std::vector<std::string> words;
    const char* held;
    int code;
    const char* told;
  };
  const Case cases[] = {
      {"old missing",
       {"--diff", "OLD/NONE", "NEW/CUST"},
       "",
       3,
       "ERROR: Unable to locate file OLD/NONE.DBF"},
      {"new missing",
       {"--diff", "OLD/CUST", "NEW/NONE"},
       "",
       3,
       "ERROR: Unable to locate file NEW/NONE.DBF"},
      {"old held",
       {"--diff", "OLD/CUST", "NEW/CUST"},
       "OLD/CUST.DBF",
       4,
       "ERROR: Unable to open the file OLD/CUST.DBF"},
      // Its orders would be told as removed: the pair is not compared.
      {"new index held",
       {"--diff", "OLD/CUST", "NEW/CUST"},
       "NEW/CUST.CDX",
       4,
       "NOTE: NEW/CUST.CDX is held by another program; the structures are not compared"},
      // The first failure names the code.
      {"missing before held",
       {"--diff", "OLD/NONE", "NEW/CUST"},
       "NEW/CUST.DBF",
       3,
       "ERROR: Unable to open the file NEW/CUST.DBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramWorld w;
    put_pair(w.files());
    if (*c.held != '\0') w.calls().refuse_opens(c.held, 32);
    EXPECT_EQ(w.run(c.words), c.code);
    EXPECT_NE(w.console().find(c.told), std::string::npos) << w.console();
    EXPECT_EQ(w.printer(), "");
    EXPECT_EQ(w.questions(), 0u);
  }
}

// Default at the report of a damaged index would leave its orders out, to
// be told as removed: the pair is not compared, as with a damaged table.
TEST(DiffRun, AnIndexLeftOutByDefaultIsNoComparison) {
  ProgramWorld w;
  put_pair(w.files());
  w.files().put("NEW/CUST.CDX", std::string(600, '\xFF'));
  w.answers({"D", "D"});
  EXPECT_EQ(w.run({"--diff", "OLD/CUST", "NEW/CUST"}), 2);
  EXPECT_NE(w.console().find("NOTE: NEW/CUST.CDX is no index that can be read ("),
            std::string::npos)
      << w.console();
  EXPECT_NE(w.console().find("); the structures are not compared"), std::string::npos);
  EXPECT_EQ(w.printer(), "");
}

TEST(DiffRun, TwoTableWordsAreNeededAndTheRunWritesNothingBesideThem) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--diff", "OLD/CUST"},
        std::vector<std::string>{"/D", "OLD/CUST", "NEW/CUST", "NEW/CUST"},
        std::vector<std::string>{"/dx", "OLD/CUST", "NEW/CUST"},
        std::vector<std::string>{"--diff", "OLD/CUST", "NEW/CUST", "--sql"},
        std::vector<std::string>{"--check", "OLD/CUST", "NEW/CUST", "/d"}}) {
    ProgramWorld w;
    put_pair(w.files());
    EXPECT_EQ(w.run(words), 2) << words[0];
    EXPECT_NE(w.console().find("Syntax: KORVIDE"), std::string::npos);
    EXPECT_EQ(w.printer(), "");
    EXPECT_EQ(w.touched({}), "");
  }
  ProgramWorld w;
  put_pair(w.files());
  w.files().put("NEW/CUST.CDX", CdxBuilder().tag("NAME", "UPPER(NAME)", "!DELETED()").build());
  EXPECT_EQ(w.run({"--diff", "OLD/CUST", "NEW/CUST"}), 1);
  EXPECT_NE(w.printer().find("\n~ order NAME Upper(Name) -> Upper(Name) FOR !DELETED()\n"),
            std::string::npos)
      << w.printer();
  EXPECT_EQ(w.touched({}), "");
}

}  // namespace
}  // namespace korvide::testing

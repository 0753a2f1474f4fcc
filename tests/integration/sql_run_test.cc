// The schema script as a run writes it: one script for all the tables, a
// comment for a table that fails, and the forms that cannot go together.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cdx_builder.h"
#include "support/dbf_builder.h"
#include "support/program_world.h"

namespace korvide::testing {
namespace {

// Each test puts built tables in a ProgramWorld, runs a command line there and checks the exit
// code before the text it left on the printer, on the console or in a file.
TEST(SqlRun, OneScriptForEveryTableAndACommentForOneThatFails) {
  ProgramWorld world;
  world.files().put("A.DBF", DbfBuilder().field("ID", 'N', 5).field("NAME", 'C', 10).bytes());
  world.files().put("B.DBF", DbfBuilder().field("CODE", 'C', 4).bytes());
  // The tag's name and its key differ in use: the name ends the index name b_code, the key becomes
  // the column in (code).
  CdxTag code;
  code.name = "CODE";
  code.key = "CODE";
  world.files().put("B.CDX", CdxBuilder().tag(code).build());
  // The absent tables stand before and between the real ones, so a run that stopped at a failure
  // would lose A or B; the exit code is still 3.
  ASSERT_EQ(world.run({"--sql=sqlite", "MISSING", "A", "NOPE", "B"}), 3) << world.console();
  const std::string& script = world.printer();
  EXPECT_TRUE(script.starts_with("-- korvide ")) << script;
  const std::vector<std::string> in_order = {
      "--sql=sqlite", "-- MISSING.DBF not made: Unable to locate file MISSING.DBF\n",
      "CREATE TABLE a (\n  id NUMERIC(5,0),\n  name VARCHAR(10)\n);\n",
      "-- NOPE.DBF not made: Unable to locate file NOPE.DBF\n",
      "CREATE TABLE b (\n  code VARCHAR(4)\n);\nCREATE INDEX b_code ON b (code);\n"};
  // Each search starts where the last match ended, so a part that is present but out of order
  // fails too.
  std::size_t at = 0;
  for (const std::string& part : in_order) {
    const std::size_t found = script.find(part, at);
    ASSERT_NE(found, std::string::npos) << part << " after " << at << " in\n" << script;
    at = found + part.size();
  }
  // Starting at 1 skips the heading at 0, so only a second one would be found.
  EXPECT_EQ(script.find("-- korvide", 1), std::string::npos) << "one first line for the script";
  // Into the list file named with /o, PostgreSQL by default.
  ASSERT_EQ(world.run({"A", "--sql", "/oA.SQL"}), 0) << world.console();
  const std::optional<std::string> file = world.file("A.SQL");
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->starts_with("-- korvide ")) << *file;
  // The same field is VARCHAR(10) under sqlite, so this spelling tells the dialects apart.
  EXPECT_NE(file->find("name character varying(10)"), std::string::npos) << *file;
}

TEST(SqlRun, SqlWithJsonOrAnUnknownDialectIsACommandLineError) {
  const std::vector<std::vector<std::string>> cases = {{"A", "--sql", "--json"},
                                                       {"/j", "A", "--sql=sqlite"},
                                                       {"A", "--sql=oracle"},
                                                       {"A", "--sql="}};
  for (const std::vector<std::string>& words : cases) {
    SCOPED_TRACE(words.back());
    ProgramWorld world;
    // The table exists, so exit code 2 cannot come from a missing file.
    world.files().put("A.DBF", DbfBuilder().field("ID", 'N', 5).bytes());
    EXPECT_EQ(world.run(words), 2);
    EXPECT_NE(world.console().find("\nERROR: "), std::string::npos) << world.console();
    // The refusal comes before any script text, even the heading.
    EXPECT_EQ(world.printer(), "");
  }
}

}  // namespace
}  // namespace korvide::testing

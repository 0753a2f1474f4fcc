// The warnings of real tables from other software, where the fault is
// known: each must be told with its code, and only it. The runs write
// nothing (JSON to standard output), so they read the files in place.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/paths.h"
#include "support/run_binary.h"

namespace korvide::testing {
namespace {

using nlohmann::json;

TEST(RealTableWarnings, KnownFaultsOfRealTables) {
  struct Case {
    const char* folder;
    std::vector<std::string> args;
    std::vector<std::string> texts;  // the warnings' texts, in order
    int exit_code;                   // with --check
  };
  const Case cases[] = {
      {"infused-dbf/spec/fixtures",
       {"dbase_03"},
       {"DBASE_03.DBF: more than one field is named POINT_ID"},
       5},
      {"javadbf/src/test/resources/bug-77-no-header-record-terminator",
       {"continents_no_header_record_terminator"},
       {"CONTINENTS_NO_HEADER_RECORD_TERMINATOR.DBF: the header is 64 bytes, its 1 field need 65"},
       5},
      {"xbasej/testfiles",
       {"b_daten"},
       // 402 records of 22 bytes and 3 blanks after them, no end-of-file mark.
       {"B_DATEN.DBF: the header counts 400 records, the file's length holds 402 records",
        "B_DATEN.DBF: the last record is cut short, 3 bytes after the last whole one"},
       5},
      // A sound table with a CDX whose keys and FOR conditions use
      // functions and quoted strings, and a line end after its end-of-file
      // mark: nothing to tell.
      {"dbd-xbase/t", {"rooms"}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    std::vector<std::string> args = {"--json", "--check"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const BinaryRun run = run_korvide(args, realworld(c.folder));
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    ASSERT_TRUE(json::accept(run.out)) << run.out << run.err;
    const json document = json::parse(run.out);
    std::vector<std::string> texts;
    for (const json& warning : document["warnings"]) texts.push_back(warning["text"]);
    EXPECT_EQ(texts, c.texts);
  }
}

// The folder of a program keeps the indexes of all its tables beside each
// other: with a search for every NTX, ABERTAS gets the twelve orders of six
// other tables, each told, and its own two, read through the alias the
// program opened it by, which are not.
TEST(RealTableWarnings, KeysOfOtherTablesInOneFolder) {
  const BinaryRun run = run_korvide({"--json", "ABERTAS", "/n*.NTX"}, realworld("cashflow-app"));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json document = json::parse(run.out);
  ASSERT_EQ(document["orders"].size(), 14u);
  std::vector<std::string> files;
  for (const json& warning : document["warnings"]) {
    EXPECT_EQ(warning["code"], "key_other_table");
    const std::string text = warning["text"];
    const std::size_t in = text.find(" in ");
    files.push_back(text.substr(in + 4, text.find(' ', in + 4) - in - 4));
  }
  files.erase(std::unique(files.begin(), files.end()), files.end());
  EXPECT_EQ(files,
            (std::vector<std::string>{"BANCONT.NTX", "BANNRO.NTX", "CLICOD.NTX", "CLINOM.NTX",
                                      "CODHIS.NTX", "DESHIS.NTX", "IMPCOD.NTX", "IMPNOM.NTX",
                                      "MOVCOD.NTX", "MOVDTA.NTX", "PAGAS.NTX", "PGDTA.NTX"}));
}

}  // namespace
}  // namespace korvide::testing

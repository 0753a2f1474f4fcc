// The warnings of a table, seen through the program: their codes in the
// structure document, their NOTE lines in the text forms, and the exit
// code they give with --check.
#include "report/table_warnings.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/cdx_builder.h"
#include "support/dbf_builder.h"
#include "support/program_world.h"

namespace korvide::testing {
namespace {

using nlohmann::json;

// A sound table: the two fields its one index file's keys name, and a FOR
// condition that only holds words no table has.
DbfBuilder sound_table() {
  return DbfBuilder().field("CUSTNO", 'C', 6).field("NAME", 'C', 20).records(3);
}
CdxBuilder sound_index() {
  return CdxBuilder()
      .tag("CUSTNO", "CUSTNO")
      .tag("NAME", "UPPER(NAME)+STR(CUSTNO,10)", "\"NAME\" $ NAME .AND. !DELETED()");
}

std::vector<std::string> codes(const json& document) {
  std::vector<std::string> out;
  for (const json& warning : document["warnings"]) out.push_back(warning["code"]);
  return out;
}

struct Table {
  std::string dbf;
  std::string cdx;
};

json document_of(const Table& table, std::vector<std::string> words, int* exit_code = nullptr) {
  ProgramWorld world;
  world.files().put("CUST.DBF", table.dbf);
  if (!table.cdx.empty()) world.files().put("CUST.CDX", table.cdx);
  words.insert(words.begin(), {"--json", "CUST"});
  const int code = world.run(words);
  if (exit_code) *exit_code = code;
  EXPECT_TRUE(json::accept(world.printer())) << world.console();
  return json::accept(world.printer()) ? json::parse(world.printer()) : json();
}

// Each kind of damage gives its own code and nothing else; the record
// findings come only with --check, which reads the records.
TEST(TableWarnings, EachFindingHasItsCode) {
  std::string deleted = sound_table().bytes();
  deleted[sound_table().bytes().size() - 1 - 2 * 27] = '*';  // the second of three records
  std::string cut = sound_table().eof_marker(false).bytes() + "12";
  struct Case {
    const char* what;
    Table table;
    std::vector<std::string> codes;    // without --check
    std::vector<std::string> checked;  // with --check
  };
  const Case cases[] = {
      {"a sound table", {sound_table().bytes(), sound_index().build()}, {}, {}},
      {"the header counts more records than the file holds",
       {sound_table().stored_count(5).bytes(), ""},
       {"record_count"},
       {"record_count"}},
      {"a record size the widths do not make",
       {sound_table().record_length(30).bytes(), ""},
       {"record_size"},
       {"record_size"}},
      {"the same name twice in other letter case",
       {DbfBuilder().field("NAME", 'C', 5).field("name", 'N', 4).records(1).bytes(), ""},
       {"duplicate_field"},
       {"duplicate_field"}},
      {"a key of a field the table lacks",
       {sound_table().bytes(), CdxBuilder().tag("CITY", "UPPER(CITY)+NAME").build()},
       {"key_field_missing"},
       {"key_field_missing"}},
      {"a FOR condition of a field the table lacks",
       {sound_table().bytes(), CdxBuilder().tag("N", "NAME", "ZIP = '1'").build()},
       {"key_field_missing"},
       {"key_field_missing"}},
      {"a key of another table's field",
       {sound_table().bytes(), CdxBuilder().tag("T", "ORD->TOTAL+CUST->NAME").build()},
       {"key_other_table"},
       {"key_other_table"}},
      {"a memo field in a table kind without a memo file",
       {DbfBuilder().field("NOTES", 'M', 10).records(1).bytes(), ""},
       {"memo_field_without_memo"},
       {"memo_field_without_memo"}},
      {"the memo file of a kind that keeps one, not there",
       {DbfBuilder().version(0x83).field("NOTES", 'M', 10).records(1).bytes(), ""},
       {"memo_file_missing"},
       {"memo_file_missing"}},
      {"a record marked deleted", {deleted, ""}, {}, {"deleted_records"}},
      {"a last record cut short", {cut, ""}, {}, {"last_record_cut"}},
      {"a line end after the end-of-file mark", {sound_table().bytes() + "\n", ""}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int code = -1;
    const json plain = document_of(c.table, {}, &code);
    EXPECT_EQ(codes(plain), c.codes) << plain["warnings"];
    EXPECT_EQ(code, 0);  // without --check warnings never change the code
    EXPECT_EQ(plain["table"]["deleted_records"], nullptr);
    const json checked = document_of(c.table, {"--check"}, &code);
    EXPECT_EQ(codes(checked), c.checked) << checked["warnings"];
    EXPECT_EQ(code, c.checked.empty() ? 0 : 5);
  }
  EXPECT_EQ(document_of({deleted, ""}, {"--check"})["table"]["deleted_records"], 1);
  EXPECT_EQ(document_of({sound_table().bytes(), ""}, {"--check"})["table"]["deleted_records"], 0);
}

// The header's length against its descriptors: a header too short for
// them is told, one padded after the terminator is sound.
TEST(TableWarnings, HeaderLengthAgainstTheDescriptors) {
  // Two fields need 32 + 2 * 32 + 1 = 97 bytes.
  EXPECT_EQ(codes(document_of({sound_table().header_length(120).bytes(), ""}, {})),
            std::vector<std::string>{});
  const json cut = document_of({sound_table().header_length(96).bytes(), ""}, {});
  EXPECT_EQ(codes(cut), std::vector<std::string>{"header_size"}) << cut["warnings"];
}

// In the text forms each finding is a NOTE line on the console and the
// listing keeps its bytes; in JSON the document carries them and the
// console stays quiet.
TEST(TableWarnings, NotesInTheTextFormsAndTheDocumentInJson) {
  const std::string dbf =
      DbfBuilder().field("ID", 'N', 4).field("id", 'C', 3).records(2).stored_count(4).bytes();
  ProgramWorld text;
  text.files().put("CUST.DBF", dbf);
  ASSERT_EQ(text.run({"CUST", "/o"}), 0);
  EXPECT_EQ(text.console(),
            "\r\nNOTE: CUST.DBF: the header counts 4 records, the file's length holds 2 records"
            "\r\nNOTE: CUST.DBF: more than one field is named ID\r\n");
  ProgramWorld plain;
  plain.files().put("CUST.DBF",
                    DbfBuilder().field("ID", 'N', 4).field("CODE", 'C', 3).records(2).bytes());
  ASSERT_EQ(plain.run({"CUST", "/o"}), 0);
  EXPECT_EQ(plain.console(), "");
  // The listing is the one a sound table of these fields gets.
  EXPECT_EQ(text.printer().size(), plain.printer().size());

  ProgramWorld document;
  document.files().put("CUST.DBF", dbf);
  ASSERT_EQ(document.run({"--json", "CUST"}), 0);
  EXPECT_EQ(document.console(), "");
  const json warnings = json::parse(document.printer())["warnings"];
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[1]["text"], "CUST.DBF: more than one field is named ID");
}

// Among many fields each repeated name is told once, at its second field
// and in the fields' order, and a key's names are looked up among all of
// them: the first, the last and one the table lacks.
TEST(TableWarnings, NamesAmongManyFields) {
  DbfBuilder table;
  for (int i = 1; i <= 40; ++i) table.field("F" + std::to_string(i), 'C', 2);
  for (const char* again : {"F30", "F7", "F30", "F7", "F12"}) table.field(again, 'C', 2);
  const std::string cdx = CdxBuilder().tag("A", "F1+F40+F41").tag("B", "F12", "F99 = 'X'").build();
  const json document = document_of({table.records(1).bytes(), cdx}, {});
  std::vector<std::string> texts;
  for (const json& warning : document["warnings"]) texts.push_back(warning["text"]);
  const std::vector<std::string> expected{
      "CUST.DBF: more than one field is named F30",
      "CUST.DBF: more than one field is named F7",
      "CUST.DBF: more than one field is named F12",
      "CUST.DBF: the key of order 1 in CUST.CDX names F41, which is no field of the table",
      "CUST.DBF: the FOR condition of order 2 in CUST.CDX names F99, which is no field of the "
      "table",
  };
  EXPECT_EQ(texts, expected) << document["warnings"];
}

// A file notice is told once, on the console in every form, and is also a
// warning of the document with its own code.
TEST(TableWarnings, AHeldIndexIsANoticeAndAWarning) {
  ProgramWorld world;
  world.files().put("CUST.DBF", sound_table().bytes());
  world.files().put("CUST.CDX", sound_index().build());
  world.calls().refuse_opens("CUST.CDX", 32);
  ASSERT_EQ(world.run({"--json", "CUST", "--check"}), 5);
  EXPECT_EQ(world.console(),
            "\r\nNOTE: CUST.CDX is held by another program; its orders are not listed\r\n");
  const json document = json::parse(world.printer());
  EXPECT_EQ(codes(document), std::vector<std::string>{"index_held"});
}

// A failure's code wins over the warnings' 5: the first failure's, as for
// every run of many tables.
TEST(TableWarnings, AFailureWinsOverTheWarningsCode) {
  struct Case {
    std::vector<std::string> words;
    int code;
  };
  const Case cases[] = {
      {{"BAD", "--check"}, 5},         {{"BAD"}, 0},
      {{"BAD", "NONE", "--check"}, 3}, {{"NONE", "BAD", "--check"}, 3},
      {{"GOOD", "--check"}, 0},
  };
  for (const Case& c : cases) {
    ProgramWorld world;
    world.files().put("BAD.DBF", sound_table().stored_count(9).bytes());
    world.files().put("GOOD.DBF", sound_table().bytes());
    std::vector<std::string> words = c.words;
    words.push_back("/o");
    EXPECT_EQ(world.run(words), c.code) << ::testing::PrintToString(c.words);
  }
}

}  // namespace
}  // namespace korvide::testing

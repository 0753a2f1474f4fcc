// The structure as data: the whole run with /j on the in-memory platform,
// each document parsed back and compared as JSON, so that the test says
// what the document holds rather than how it is spelt.
#include "report/json_document.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "support/byte_fields.h"
#include "support/cdx_builder.h"
#include "support/dbf_builder.h"
#include "support/idx_builder.h"
#include "support/mdx_builder.h"
#include "support/ndx_builder.h"
#include "support/ntx_builder.h"
#include "support/paths.h"
#include "support/program_world.h"
#include "support/sample_document.h"

namespace korvide::testing {
namespace {

using nlohmann::json;

// The bundled sample table, dated as the listing's worked example.
void put_sample(MemoryFileSystem& files) {
  for (const char* name : {"CUSTOMER.DBF", "CUSTOMER.CDX"}) {
    files.put(name, read_host_file(source_dir() + "/examples/" + name), {1996, 3, 15}, "14:05:33");
  }
}

// The one line a run printed, parsed; fails the test when the output is not
// exactly one line of JSON.
json only_line(const std::string& out) {
  EXPECT_FALSE(out.empty());
  EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
  return json::parse(out);
}

// The members of each field the listing shows, without the flags and long
// names the document adds.
json listing_members(json fields) {
  for (json& field : fields) {
    for (const char* member : {"long_name", "nullable", "binary", "system", "autoincrement"})
      field.erase(member);
  }
  return fields;
}

const json kSampleDocument = sample_document("", "1996-03-15T14:05:32");

TEST(JsonDocument, SampleTable) {
  ProgramWorld world;
  put_sample(world.files());
  ASSERT_EQ(world.run({"--json", "CUSTOMER"}), 0) << world.console();
  EXPECT_EQ(world.console(), "");
  EXPECT_EQ(only_line(world.printer()), kSampleDocument);
  // Members in the order the document shows them, as a reader sees them.
  EXPECT_EQ(world.printer().substr(0, 33), R"js({"korvide":1,"table":{"file":"CUS)js");
  EXPECT_EQ(world.touched({}), "");  // no list file, no backup
}

// Every spelling of the option, anywhere among the words; the text form,
// asked for or taken at a UTF-8 terminal, leaves the document alone.
TEST(JsonDocument, OptionSpellingsAndTheTextForm) {
  struct Case {
    const char* what;
    std::vector<std::string> words;
    bool utf8_terminal;
  };
  const Case cases[] = {
      {"--json", {"--json", "CUSTOMER"}, false},
      {"/j after the table", {"CUSTOMER", "/j"}, false},
      {"-j", {"-j", "CUSTOMER"}, false},
      {"/J", {"/J", "CUSTOMER"}, false},
      {"-J", {"CUSTOMER", "-J"}, false},
      {"/j with /u", {"CUSTOMER", "/u", "/j"}, false},
      {"/j at a UTF-8 terminal", {"CUSTOMER", "/j"}, true},
  };
  ProgramWorld reference;
  put_sample(reference.files());
  ASSERT_EQ(reference.run({"/j", "CUSTOMER"}), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramWorld world;
    put_sample(world.files());
    if (c.utf8_terminal) {
      world.environment().set("LANG", "C.UTF-8");
      world.set_printer_kind(platform::StreamKind::Terminal);
    }
    ASSERT_EQ(world.run(c.words), 0) << world.console();
    EXPECT_EQ(world.printer(), reference.printer());
  }
}

// With /o the document goes to the list file, after the usual backup of an
// existing one; /o alone names standard output, as for the listing.
TEST(JsonDocument, ListFile) {
  ProgramWorld world;
  put_sample(world.files());
  world.files().put("OUT.TXT", "old");
  ASSERT_EQ(world.run({"CUSTOMER", "/j", "/oOUT.TXT"}), 0) << world.console();
  EXPECT_EQ(world.printer(), "");
  EXPECT_EQ(world.file("OUT.Bak"), "old");
  EXPECT_EQ(only_line(world.file("OUT.TXT").value_or("")), kSampleDocument);

  ProgramWorld to_printer;
  put_sample(to_printer.files());
  ASSERT_EQ(to_printer.run({"CUSTOMER", "/j", "/o"}), 0) << to_printer.console();
  EXPECT_EQ(only_line(to_printer.printer()), kSampleDocument);
}

// Many tables give one line each, in the order named, on the one
// destination: standard output, or the list file named (kept once before
// the first). A table that is not there has its message and no line.
TEST(JsonDocument, ManyTablesOneLineEach) {
  struct Case {
    const char* what;
    std::vector<std::string> words;
    const char* list_file;  // empty: standard output
  };
  const Case cases[] = {
      {"standard output", {"--json", "CUSTOMER", "MISSING", "ORDERS", "CUSTOMER"}, ""},
      {"a list file",
       {"CUSTOMER", "MISSING", "/j", "ORDERS", "CUSTOMER", "/oall.json"},
       "all.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramWorld world;
    put_sample(world.files());
    world.files().put("ORDERS.DBF", DbfBuilder().field("ORDERNO", 'N', 8).records(3).bytes());
    world.files().put("all.json", "old");
    EXPECT_EQ(world.run(c.words), 3);
    EXPECT_NE(world.console().find("ERROR: Unable to locate file MISSING.DBF"), std::string::npos)
        << world.console();
    const std::string out = *c.list_file ? world.file(c.list_file).value_or("") : world.printer();
    if (*c.list_file) {
      EXPECT_EQ(world.printer(), "");
      EXPECT_EQ(world.file("all.Bak"), "old");
    }
    std::vector<json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    // The missing table is a line of its own, in its place; the table
    // named twice is listed once.
    ASSERT_EQ(lines.size(), 3u) << out;
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(lines[0], kSampleDocument);
    EXPECT_EQ(lines[1], R"js({"korvide": 1, "table": null, "fields": [], "orders": [],
                             "error": {"file": "MISSING.DBF", "subsystem": null, "code": null,
                                       "message": "Unable to locate file MISSING.DBF",
                                       "reason": null, "dos_error": null, "exit_code": 3}})js"_json);
    EXPECT_EQ(lines[2]["table"]["file"], "ORDERS.DBF");
    EXPECT_EQ(lines[2]["table"]["records"], 3);
    EXPECT_EQ(lines[2]["orders"], json::array());
  }
}

// A list file that cannot be made is the listing's failure report; Default
// sends the document to standard output.
TEST(JsonDocument, FailuresAreTheDesignsReport) {
  ProgramWorld world;
  put_sample(world.files());
  world.answer("D");
  ASSERT_EQ(world.run({"CUSTOMER", "/j", "/oNODIR/OUT.TXT"}), 0);
  EXPECT_NE(world.console().find("Error TERM/2014  Create error: NODIR/OUT.TXT"), std::string::npos)
      << world.console();
  EXPECT_EQ(only_line(world.printer()), kSampleDocument);

  // Default on a table that cannot be opened leaves none: the document
  // says so, as the listing shows an empty table.
  ProgramWorld refused;
  put_sample(refused.files());
  refused.calls().refuse_opens("CUSTOMER.DBF", 5);
  refused.answers({"D", "D", "D", "D", "D", "D"});
  ASSERT_EQ(refused.run({"CUSTOMER", "/j"}), 0) << refused.console();
  EXPECT_EQ(
      only_line(refused.printer()),
      R"js({"korvide": 1, "table": null, "fields": [], "orders": [], "warnings": []})js"_json);

  ProgramWorld full;
  put_sample(full.files());
  full.calls().limit_writes("OUT.TXT", 100);
  EXPECT_EQ(full.run({"CUSTOMER", "/j", "/oOUT.TXT"}), 1);
  const std::string text = full.console_text();
  EXPECT_NE(text.find("Error TERM/0  Print error"), std::string::npos) << text;
  EXPECT_NE(text.find("Called from LIST_JSON(n)"), std::string::npos) << text;
  // Quit removes the cut document: no list file is made, and the failure
  // is a line on the console, as no table reached the list file.
  EXPECT_EQ(full.file("OUT.TXT"), std::nullopt);
  const std::size_t at = full.console().find("{\"korvide\":1,\"table\":null");
  ASSERT_NE(at, std::string::npos) << full.console();
  const json error = json::parse(full.console().substr(at))["error"];
  EXPECT_EQ(error["subsystem"], "TERM");
  EXPECT_EQ(error["code"], 0);
  EXPECT_EQ(error["dos_error"], 39);
  EXPECT_EQ(error["exit_code"], 1);
}

// Field names, tag names, keys and FOR conditions are code page 437 texts:
// quotes, backslashes and control bytes are escaped, bytes above 0x7F are
// their characters; nothing but the line end is a raw control byte.
TEST(JsonDocument, FileTextsWithQuotesControlBytesAndHighBytes) {
  DbfBuilder dbf;
  dbf.field("A\"B", 'C', 4)
      .field("C\\D", 'N', 3)
      .field("E\x01\x1A", 'D', 8)
      .field("\x9A\xE1X", 'L', 1);
  CdxBuilder cdx;
  cdx.tag("T\"\x81", "a+'\x84\x1B'", "E\x01\x1A > \"\xE9\"");
  ProgramWorld world;
  world.files().put("ODD.DBF", dbf.bytes());
  world.files().put("ODD.CDX", cdx.build());
  ASSERT_EQ(world.run({"ODD", "/j"}), 0) << world.console();
  const std::string& out = world.printer();
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    EXPECT_GE(static_cast<unsigned char>(out[i]), 0x20) << "raw control byte at " << i;
  }
  const json document = only_line(out);
  std::vector<std::string> names;
  for (const json& field : document["fields"]) names.push_back(field["name"]);
  EXPECT_EQ(names, (std::vector<std::string>{"A\"B", "C\\D", "E\u0001\u001A", "ÜßX"}));
  EXPECT_EQ(document["orders"][0]["name"], "T\"ü");
  EXPECT_EQ(document["orders"][0]["key"], "A+'ä\u001B'");
  EXPECT_EQ(document["orders"][0]["for"], "E\u0001\u001A > \"Θ\"");
}

// File names are the system's: UTF-8 as they are when valid, else their
// bytes read as code page 437.
TEST(JsonDocument, FileNamesAsUtf8) {
  struct Case {
    const char* what;
    std::string table;
    std::string shown;
    std::string alias;
  };
  const Case cases[] = {
      {"plain", "cust", "cust.DBF", "CUST"},
      {"quotes and blanks", "my \"best\" table", "my \"best\" table.DBF", "MY \"BEST\" "},
      {"a control byte",
       "a\x01"
       "b",
       "a\u0001b.DBF", "A\u0001B"},
      {"valid UTF-8", "caf\xC3\xA9", "café.DBF", "CAFé"},
      {"not UTF-8", "caf\xE9", "cafΘ.DBF", "CAFΘ"},
      {"a cut sequence", "caf\xC3", "caf├.DBF", "CAF├"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramWorld world;
    world.files().put(c.table + ".DBF", DbfBuilder().field("F", 'C', 1).bytes());
    ASSERT_EQ(world.run({c.table, "/j"}), 0) << world.console();
    const json document = only_line(world.printer());
    EXPECT_EQ(document["table"]["file"], c.shown);
    EXPECT_EQ(document["table"]["alias"], c.alias);
  }
}

// The names as found on disk, the directory part as given; the memo file
// when the table has one.
TEST(JsonDocument, NamesAsFoundOnDisk) {
  ProgramWorld world;
  world.files().put("Data/Sales.dbf", DbfBuilder().version(0xF5).field("F", 'C', 1).bytes());
  world.files().put("Data/Sales.fpt", DbfBuilder().version(0xF5).memo_bytes());
  world.files().put("Data/Sales.Cdx", CdxBuilder().tag("F", "F").build());
  ASSERT_EQ(world.run({"data/SALES", "/j"}), 0) << world.console();
  const json document = only_line(world.printer());
  EXPECT_EQ(document["table"]["file"], "data/Sales.dbf");
  EXPECT_EQ(document["table"]["memo"], "data/Sales.fpt");
  EXPECT_EQ(document["table"]["alias"], "SALES");
  EXPECT_EQ(document["orders"][0]["file"], "data/Sales.Cdx");

  // A name longer than the listing's search takes is found whole.
  std::string long_name;
  for (int i = 0; i < 20; ++i) long_name += "Long";
  ProgramWorld long_world;
  long_world.files().put(long_name + ".Dbf", DbfBuilder().field("F", 'C', 1).bytes());
  ASSERT_EQ(long_world.run({base::upper_ascii(long_name), "/j"}), 0) << long_world.console();
  EXPECT_EQ(only_line(long_world.printer())["table"]["file"], long_name + ".Dbf");
}

// The header's own figures: the date of the last update (null when its
// bytes are no date; a year byte below 80 is a year from 2000), the count
// it stores, the code-page mark.
TEST(JsonDocument, HeaderFigures) {
  struct Case {
    std::uint8_t year, month, day;
    json last_update;
  };
  const Case cases[] = {
      {96, 3, 15, "1996-03-15"},   {124, 2, 29, "2024-02-29"}, {100, 1, 1, "2000-01-01"},
      {255, 12, 31, "2155-12-31"}, {80, 1, 1, "1980-01-01"},   {79, 12, 31, "2079-12-31"},
      {5, 7, 13, "2005-07-13"},    {0, 2, 29, "2000-02-29"},   {123, 2, 29, nullptr},
      {0, 0, 0, nullptr},          {96, 13, 1, nullptr},       {96, 4, 31, nullptr},
      {96, 1, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last_update.dump());
    std::string bytes = DbfBuilder().field("F", 'C', 10).records(7).stored_count(999).bytes();
    put_u8(bytes, 1, c.year);
    put_u8(bytes, 2, c.month);
    put_u8(bytes, 3, c.day);
    put_u8(bytes, 29, 0x03);
    ProgramWorld world;
    world.files().put("T.DBF", bytes, {2024, 1, 2}, "03:04:05");
    ASSERT_EQ(world.run({"T", "/j"}), 0) << world.console();
    const json table = only_line(world.printer())["table"];
    EXPECT_EQ(table["last_update"], c.last_update);
    EXPECT_EQ(table["modified"], "2024-01-02T03:04:04");
    EXPECT_EQ(table["code_page"], 3);
    EXPECT_EQ(table["records"], 7);
    EXPECT_EQ(table["records_in_header"], 999);
    EXPECT_EQ(table["header_size"], 65);
    EXPECT_EQ(table["record_size"], 11);
  }
}

// An index file Default left out is named, with the reader's reason, beside
// the orders it would have given; a table without problems has no member.
TEST(JsonDocument, IndexProblemsNameTheFilesDefaultLeftOut) {
  ProgramWorld world;
  world.files().put("T.DBF", DbfBuilder().field("F", 'C', 10).bytes());
  world.files().put("T.CDX", CdxBuilder().tag("F", "F").build().substr(0, 600));
  world.answers({"D", "D", "D"});
  ASSERT_EQ(world.run({"T", "/j"}), 0) << world.console();
  EXPECT_EQ(world.questions(), 1u);  // asked once, though met by the open and by name
  const json document = only_line(world.printer());
  EXPECT_EQ(document["orders"], json::array());
  EXPECT_EQ(document["index_problems"],
            R"js([{"file": "T.CDX", "reason": "file shorter than its header"}])js"_json);
  // The same file is a warning, which --check counts.
  int unreadable = 0;
  for (const json& warning : document["warnings"]) {
    if (warning["code"] != "index_unreadable") continue;
    ++unreadable;
    EXPECT_NE(warning.dump().find("T.CDX"), std::string::npos) << warning.dump();
  }
  EXPECT_EQ(unreadable, 1) << document["warnings"].dump();
  ProgramWorld checked;
  checked.files().put("T.DBF", DbfBuilder().field("F", 'C', 10).bytes());
  checked.files().put("T.CDX", CdxBuilder().tag("F", "F").build().substr(0, 600));
  checked.answers({"D", "D", "D"});
  EXPECT_EQ(checked.run({"T", "/j", "--check"}), 5) << checked.console();

  ProgramWorld sound;
  sound.files().put("T.DBF", DbfBuilder().field("F", 'C', 10).bytes());
  sound.files().put("T.CDX", CdxBuilder().tag("F", "F").build());
  ASSERT_EQ(sound.run({"T", "/j"}), 0) << sound.console();
  EXPECT_FALSE(only_line(sound.printer()).contains("index_problems"));
  EXPECT_EQ(only_line(sound.printer())["warnings"], json::array());
}

// The file's modification time is an ISO date only while its year has four
// digits; outside 1000-9999 it is null, never a date of the wrong width.
TEST(JsonDocument, ModifiedIsNullOutsideFourDigitYears) {
  const std::pair<int, json> cases[] = {
      {1000, "1000-06-07T08:09:10"},
      {9999, "9999-06-07T08:09:10"},
      {999, nullptr},
      {10000, nullptr},
      {12345, nullptr},
      {0, nullptr},
  };
  for (const auto& [year, modified] : cases) {
    SCOPED_TRACE(year);
    ProgramWorld world;
    world.files().put("T.DBF", DbfBuilder().field("F", 'C', 10).bytes(), {year, 6, 7}, "08:09:10");
    ASSERT_EQ(world.run({"T", "/j"}), 0) << world.console();
    EXPECT_EQ(only_line(world.printer())["table"]["modified"], modified);
  }
}

// The orders of each index kind with what tells them apart: the FOR
// condition, the unique and descending flags, the file, the kind; the key
// as the listing has it, and in the listing's mixed case, not cut.
TEST(JsonDocument, OrdersOfEveryIndexKind) {
  const std::string long_key = "UPPER(LAST_NAME)+UPPER(FIRST_NAME)+DTOS(HIRED)+STR(SALARY,10,2)";
  CdxTag audio;
  audio.name = "AUDIO";
  audio.key = "roomname";
  audio.for_expr = "TRIM(UPPER(facility))==\"AUDIO\"";
  CdxTag by_name;
  by_name.name = "byname";
  by_name.key = "upper(cust.name)  +  city";
  by_name.unique = true;
  by_name.descending = true;
  CdxTag wide;
  wide.name = "WIDE";
  wide.key = long_key;

  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    json orders;
  };
  const Case cases[] = {
      {"compound",
       {{"R.CDX", CdxBuilder().tag(audio).tag(by_name).tag(wide).build()}},
       R"js([{"number": 1, "name": "AUDIO", "key": "ROOMNAME", "key_text": "Roomname",
            "key_stored": "roomname", "for": "TRIM(UPPER(facility))==\"AUDIO\"",
            "type": "regular", "nullable_key": false, "unique": false, "descending": false,
            "file": "R.CDX", "index_kind": "CDX", "key_type": null},
           {"number": 2, "name": "BYNAME", "key": "UPPER(CUST->NAME) + CITY",
            "key_text": "Upper(Cust->name) + City", "key_stored": "upper(cust.name)  +  city",
            "for": null, "type": "unique", "nullable_key": false, "unique": true,
            "descending": true, "file": "R.CDX", "index_kind": "CDX", "key_type": null},
           {"number": 3, "name": "WIDE",
            "key": "UPPER(LAST_NAME)+UPPER(FIRST_NAME)+DTOS(HIRED)+STR(SALARY,10,2)",
            "key_text": "Upper(Last_Name)+upper(First_Name)+dtos(Hired)+str(Salary,10,2)",
            "key_stored": "UPPER(LAST_NAME)+UPPER(FIRST_NAME)+DTOS(HIRED)+STR(SALARY,10,2)",
            "for": null, "type": "regular", "nullable_key": false, "unique": false,
            "descending": false, "file": "R.CDX", "index_kind": "CDX", "key_type": null}])js"_json},
      {"compact single",
       {{"r.idx", IdxBuilder().key("l_name").for_expr("age > 20").unique().build()}},
       R"js([{"number": 1, "name": "R", "key": "L_NAME", "key_text": "L_Name",
            "key_stored": "l_name", "for": "age > 20", "type": "unique", "nullable_key": false,
            "unique": true, "descending": false, "file": "r.idx", "index_kind": "IDX", "key_type": null}])js"_json},
      {"NTX, keys as stored",
       {{"R.NTX", NtxBuilder().key("ntx_char->v1").unique().build()},
        {"R2.NTX", NtxBuilder().key("CODE").tag_name("BYCODE").build()}},
       R"js([{"number": 1, "name": "R", "key": "ntx_char->v1", "key_text": "Ntx_Char->v1",
            "key_stored": "ntx_char->v1", "for": null, "type": "unique", "nullable_key": false,
            "unique": true, "descending": false, "file": "R.NTX", "index_kind": "NTX", "key_type": null},
           {"number": 2, "name": "BYCODE", "key": "CODE", "key_text": "Code",
            "key_stored": "CODE", "for": null, "type": "regular", "nullable_key": false,
            "unique": false, "descending": false, "file": "R2.NTX",
            "index_kind": "NTX", "key_type": null}])js"_json},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramWorld world;
    world.files().put("R.DBF", DbfBuilder().field("F", 'C', 1).bytes());
    for (const auto& [name, bytes] : c.files) world.files().put(name, bytes);
    ASSERT_EQ(world.run({"R", "/j", "/nR*.*"}), 0) << world.console();
    // The table's one field is in none of these keys; the translation into
    // SQL has tests of its own.
    json orders = only_line(world.printer())["orders"];
    for (json& order : orders) {
      EXPECT_TRUE(order["sql"].is_null());
      EXPECT_TRUE(order["sql_note"].is_string());
      order.erase("sql");
      order.erase("sql_note");
    }
    EXPECT_EQ(orders, c.orders);
  }
}

// An order named after its file shows the file's name as the file system
// holds it (UTF-8 here); a name stored in the index is code page 437, as
// every text of a file is. A single index's order and an NTX order without
// a stored name are named after the file; a tag of a compound file and an
// NTX's stored tag name are not.
TEST(JsonDocument, OrdersNamedAfterTheirFileShowTheFileName) {
  CdxTag tag;
  tag.name = "\x8EPFEL";  // "ÄPFEL" in code page 437
  tag.key = "F";
  struct Case {
    const char* what;
    std::string file;
    std::string bytes;
    const char* name;
  } cases[] = {
      {"single index", "\xC3\xA9t\xC3\xA9.idx", IdxBuilder().key("F").build(), "\xC3\xA9T\xC3\xA9"},
      {"NTX without a stored name", "\xC3\xA9t\xC3\xA9.ntx", NtxBuilder().key("F").build(),
       "\xC3\xA9T\xC3\xA9"},
      {"NTX with a stored name", "\xC3\xA9t\xC3\xA9.ntx",
       NtxBuilder().key("F").tag_name("\x8EPFEL").build(), "\xC3\x84PFEL"},
      {"tag of a compound file", "\xC3\xA9t\xC3\xA9.cdx", CdxBuilder().tag(tag).build(),
       "\xC3\x84PFEL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramWorld world;
    world.files().put("R.DBF", DbfBuilder().field("F", 'C', 1).bytes());
    world.files().put(c.file, c.bytes);
    ASSERT_EQ(world.run({"R", "/j", "/n*.*"}), 0) << world.console();
    const json orders = only_line(world.printer())["orders"];
    ASSERT_EQ(orders.size(), 1u) << orders;
    EXPECT_EQ(orders[0]["name"], c.name);
  }
}

// Fields as the listing has them: a type the listing shows as "NIL" has a
// null type name; a table without index files has no orders; a character
// field wider than 255 says which reading of its two width bytes it is.
TEST(JsonDocument, FieldsAsTheListingHasThem) {
  ProgramWorld world;
  world.files().put("T.DBF", DbfBuilder()
                                 .version(0xF5)
                                 .field("lower", 'C', 300)
                                 .field("FLOAT", 'F', 12, 3)
                                 .field("MEMO", 'M', 4)
                                 .field("WHEN", 'D', 6)
                                 .bytes());
  world.files().put("T.FPT", DbfBuilder().version(0xF5).memo_bytes());
  ASSERT_EQ(world.run({"T", "/j"}), 0) << world.console();
  const json document = only_line(world.printer());
  EXPECT_EQ(listing_members(document["fields"]), R"js([
      {"number": 1, "name": "LOWER", "type": "C", "type_name": "Character", "width": 300, "decimals": 0,
       "width_note": "16-bit width, which the record size agrees with; the low byte alone is 44"},
      {"number": 2, "name": "FLOAT", "type": "F", "type_name": null, "width": 12, "decimals": 3},
      {"number": 3, "name": "MEMO", "type": "M", "type_name": "Memo", "width": 10, "decimals": 0},
      {"number": 4, "name": "WHEN", "type": "D", "type_name": "Date", "width": 8, "decimals": 0}
  ])js"_json);
  EXPECT_EQ(document["orders"], json::array());
  EXPECT_EQ(document["table"]["kind"], "FoxPro 2 with memo");
  EXPECT_EQ(document["table"]["memo"], "T.FPT");
}

// The type names follow the table's kind as the listing's do: "B" is a
// double in a Visual FoxPro table and binary data in the others, and a
// Visual FoxPro memo field keeps its width of 4.
TEST(JsonDocument, TypeNamesByTableKind) {
  struct Case {
    std::uint8_t version;
    const char* kind;
    const char* fields;
  } cases[] = {
      {0x30, "Visual FoxPro", R"js([
          {"number": 1, "name": "RATIO", "type": "B", "type_name": "Double", "width": 8, "decimals": 0},
          {"number": 2, "name": "NOTES", "type": "M", "type_name": "Memo", "width": 4, "decimals": 0},
          {"number": 3, "name": "_NULLFLAGS", "type": "0", "type_name": "NullFlags", "width": 1, "decimals": 0}
      ])js"},
      {0x03, "dBASE III, no memo", R"js([
          {"number": 1, "name": "RATIO", "type": "B", "type_name": "Binary", "width": 8, "decimals": 0},
          {"number": 2, "name": "NOTES", "type": "M", "type_name": "Memo", "width": 10, "decimals": 0},
          {"number": 3, "name": "_NULLFLAGS", "type": "0", "type_name": "NullFlags", "width": 1, "decimals": 0}
      ])js"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ProgramWorld world;
    world.files().put("T.DBF", DbfBuilder()
                                   .version(c.version)
                                   .field("RATIO", 'B', 8)
                                   .field("NOTES", 'M', 4)
                                   .field("_NullFlags", '0', 1)
                                   .bytes());
    ASSERT_EQ(world.run({"T", "/j"}), 0) << world.console();
    const json document = only_line(world.printer());
    EXPECT_EQ(listing_members(document["fields"]), json::parse(c.fields));
    EXPECT_EQ(document["table"]["kind"], c.kind);
    EXPECT_EQ(document["table"]["memo"], nullptr);
  }
}

}  // namespace
}  // namespace korvide::testing

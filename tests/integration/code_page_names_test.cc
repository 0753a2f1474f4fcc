// The field names of the real tables written in other code pages, as the
// document gives them, against python3-dbfread's reading of the same table
// (its own table of header marks, or the code page it is told): by the
// header's mark, a .cpg beside the table, --encoding over both, and the
// UTF-8 of a table that marks no code page.
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "support/cdx_builder.h"
#include "support/dbf_builder.h"
#include "support/independent_readers.h"
#include "support/paths.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"
#include "text/display_width.h"

namespace korvide::testing {
namespace {

using json = nlohmann::json;

std::string repeat(const std::string& text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// dbfread's field names, upper case as this program lists them; `encoding`
// empty: the one dbfread takes from the header.
std::vector<std::string> dbfread_names(const std::string& path, const std::string& encoding) {
  BinaryRequest request;
  request.program = "/usr/bin/python3";
  request.args = {"-c",
                  "import dbfread, json, sys\n"
                  "kw = {'encoding': sys.argv[2]} if sys.argv[2] else {}\n"
                  "t = dbfread.DBF(sys.argv[1], load=False, ignore_missing_memofile=True, **kw)\n"
                  "print(json.dumps(t.field_names))\n",
                  path, encoding};
  const BinaryRun run = run_binary(request);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> names;
  if (run.exit_code != 0) return names;
  for (const json& name : json::parse(run.out))
    names.push_back(base::upper_ascii(name.get<std::string>()));
  return names;
}

struct Case {
  const char* what;
  const char* table;  // under the real-world folder
  const char* cpg;    // written beside the copy; null: the real folder's own, if any
  std::vector<std::string> options;
  const char* dbfread_encoding;  // "": dbfread's choice by the header
  const char* source;
};

TEST(CodePageNames, RealTablesReadAsDbfreadReadsThem) {
  if (!dbfread_installed()) GTEST_SKIP() << "python3-dbfread is not installed";
  const Case cases[] = {
      {"Russian Windows by the header",
       "infused-dbf/spec/fixtures/cp1251.dbf",
       nullptr,
       {},
       "",
       "header"},
      {"GBK by the header", "javadbf/src/test/resources/gbk.dbf", nullptr, {}, "", "header"},
      {"Spanish ANSI by the header",
       "javadbf/src/test/resources/provincias_es.dbf",
       nullptr,
       {},
       "",
       "header"},
      {"Chinese GBK (PRC) by the header",
       "dbase-rs/tests/data/cp936.dbf",
       nullptr,
       {},
       "",
       "header"},
      {"UTF-8 names and a mark no table names",
       "infused-dbf/spec/fixtures/dbase_03_cyrillic.dbf",
       nullptr,
       {},
       "utf-8",
       "none"},
      {"UTF-8 by the .cpg",
       "mbostock-shapefile/test/utf8-property.dbf",
       nullptr,
       {},
       "utf-8",
       "cpg"},
      {"Big5 named on the command line",
       "dbffile/test/fixtures/dbase_not_latin1.dbf",
       nullptr,
       {"--encoding=BIG5"},
       "cp950",
       "option"},
      {"a header that marks the wrong page, mended by /e",
       "dbase-rs/tests/data/cp850.dbf",
       nullptr,
       {"/e850"},
       "cp850",
       "option"},
      {"a .cpg that disagrees with the header byte",
       "javadbf/src/test/resources/gbk.dbf",
       "CP1251\r\n",
       {},
       "cp1251",
       "cpg"},
      {"--encoding over the .cpg and the header",
       "javadbf/src/test/resources/gbk.dbf",
       "CP1251",
       {"--encoding=GBK"},
       "gbk",
       "option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = realworld(c.table);
    const std::string file = path.substr(path.rfind('/') + 1);
    const std::string stem = file.substr(0, file.rfind('.'));
    TempDir dir;
    dir.write(file, read_host_file(path));
    if (c.cpg != nullptr) {
      dir.write(stem + ".cpg", c.cpg);
    } else if (std::ifstream(path.substr(0, path.rfind('.')) + ".cpg")) {
      dir.write(stem + ".cpg", read_host_file(path.substr(0, path.rfind('.')) + ".cpg"));
    }
    BinaryRequest request;
    request.args = {"--json", stem};
    request.args.insert(request.args.end(), c.options.begin(), c.options.end());
    request.working_dir = dir.path();
    const BinaryRun run = run_binary(request);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json document = json::parse(run.out);
    std::vector<std::string> ours;
    for (const json& field : document["fields"]) ours.push_back(field["name"]);
    EXPECT_EQ(ours, dbfread_names(dir.path() + "/" + file, c.dbfread_encoding));
    EXPECT_EQ(document["table"]["code_page_source"], c.source);
  }
}

TEST(CodePageNames, NamesAndLabelsOfTheMarks) {
  struct Mark {
    const char* table;
    json code_page;
    json name;
    json label;
  };
  const Mark marks[] = {
      {"infused-dbf/spec/fixtures/cp1251.dbf", 0xC9, "cp1251", "Russian Windows"},
      {"javadbf/src/test/resources/gbk.dbf", 0x7A, "cp936", "Simplified Chinese (GBK) Windows"},
      {"infused-dbf/spec/fixtures/dbase_03_cyrillic.dbf", 0xF0, nullptr, nullptr},
      {"infused-dbf/spec/fixtures/mazovia.dbf", 0x69, "cp620", "Mazovia (Polish) MS-DOS"},
      {"dbase-rs/tests/data/cp850.dbf", 0x03, "cp1252", "Windows ANSI"},
  };
  for (const Mark& m : marks) {
    SCOPED_TRACE(m.table);
    TempDir dir;
    dir.write("T.DBF", read_host_file(realworld(m.table)));
    const BinaryRun run = run_korvide({"--json", "T"}, dir.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const json table = json::parse(run.out)["table"];
    EXPECT_EQ(table["code_page"], m.code_page);
    EXPECT_EQ(table["code_page_name"], m.name);
    EXPECT_EQ(table["code_page_label"], m.label);
  }
}

// The text form: names decoded and padded by the columns they take, so the
// frame stands in column 79 on every row; the list file keeps the design's
// bytes.
TEST(CodePageNames, TextFormShowsDecodedNamesInTheirColumns) {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  struct Case {
    const char* table;
    const char* file;
    std::vector<std::string> rows;  // the start of field rows as the text form shows them
  };
  const Case cases[] = {
      {"javadbf/src/test/resources/gbk.dbf",
       "gbk.dbf",
       {"║   1  设计编号   Character    45", "║   3  是否打印   Logical       1"}},
      {"infused-dbf/spec/fixtures/dbase_03_cyrillic.dbf",
       "cyr.dbf",
       {"║   1  ШАР        Character    25", "║   2  ПЛОЩА      Number       15   2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    TempDir dir;
    const std::string bytes = read_host_file(realworld(c.table));
    dir.write(c.file, bytes);
    const std::string stem = std::string(c.file).substr(0, std::string(c.file).find('.'));
    const BinaryRun run = run_korvide({stem, "/u", "/o"}, dir.path());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    for (const std::string& row : c.rows) EXPECT_NE(run.out.find(row), std::string::npos) << row;
    // Every framed row is 80 columns wide on a terminal.
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("║")) {
        EXPECT_EQ(text::display_width(line), 80u) << line;
      }
    }
    // The list file: the names' bytes as the design writes them.
    ASSERT_EQ(run_korvide({stem}, dir.path()).exit_code, 0);
    const std::string listing = dir.read(stem + ".STR");
    const std::string first_name = bytes.substr(32, bytes.find('\0', 32) - 32);
    EXPECT_NE(listing.find("   1  " + first_name), std::string::npos);
  }
  std::setlocale(LC_CTYPE, "C");
}

TEST(CodePageNames, FileNamesInTheTitleAreUtf8) {
  TempDir dir;
  dir.write("café.dbf", read_host_file(source_dir() + "/examples/CUSTOMER.DBF"));
  const BinaryRun run = run_korvide({"café", "/u", "/o"}, dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string title = run.out.substr(0, run.out.find('\n'));
  EXPECT_EQ(title, "╔" + std::string() + repeat("═", 34) + " CAFé.DBF " + repeat("═", 34) + "╗");
  // The list file keeps the design's bytes: the name's own, centred on them.
  ASSERT_EQ(run_korvide({"café"}, dir.path()).exit_code, 0);
  const std::string listing = dir.read("café.STR");
  EXPECT_EQ(listing.substr(0, 80), "\xC9" + std::string(33, '\xCD') + " CAF\xC3\xA9.DBF " +
                                       std::string(34, '\xCD') + "\xBB");
}

// In GBK the second byte of a pair may be an ASCII letter or "_": the
// tag's and key's letter case must reach only what GBK reads as ASCII, or
// 價 (83 72) is raised into 僐 (83 52), 碼 (B4 61) into 碅 (B4 41), 圖
// (88 44) lowered into 坉 (88 64), and the "_" of 開 (E9 5F) raises the
// letter after it in the key text. The characters are python3's GBK codec's.
TEST(CodePageNames, PairsWhoseSecondByteIsALetterKeepTheirCharacters) {
  TempDir dir;
  std::string table = DbfBuilder()
                          .field("\xB4\x61", 'C', 10)
                          .field("\x88\x44", 'C', 10)
                          .field(
                              "\xE9\x5F"
                              "abc",
                              'C', 10)
                          .bytes();
  table[29] = '\x7A';  // Simplified Chinese (GBK) Windows
  dir.write("T.DBF", table);
  dir.write("T.CDX", CdxBuilder()
                         .tag("\x83\x72\xB8\xF1",
                              "upper(\xB4\x61)+\x88\x44+\xE9\x5F"
                              "abc")
                         .build());

  BinaryRun run = run_korvide({"--json", "T"}, dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json document = json::parse(run.out);
  const json& order = document["orders"].at(0);
  EXPECT_EQ(order["name"], "價格");
  EXPECT_EQ(order["key"], "UPPER(碼)+圖+開ABC");
  EXPECT_EQ(order["key_text"], "Upper(碼)+圖+開abc");
  EXPECT_EQ(order["key_stored"], "upper(碼)+圖+開abc");
  std::vector<std::string> fields;
  for (const json& field : document["fields"]) fields.push_back(field["name"]);
  EXPECT_EQ(fields, (std::vector<std::string>{"碼", "圖", "開ABC"}));

  run = run_korvide({"T", "/u", "/o"}, dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("║   價格          Upper(碼)+圖+開abc   "), std::string::npos) << run.out;

  run = run_korvide({"--sql", "T"}, dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  for (const char* named :
       {"\"碼\" ", "\"圖\" ", "\"開abc\" ", "-- tag 價格: key Upper(碼)+圖+開abc "})
    EXPECT_NE(run.out.find(named), std::string::npos) << named << "\n" << run.out;
  for (const char* wrong : {"僐", "碅", "坉"})
    EXPECT_EQ(run.out.find(wrong), std::string::npos) << wrong << "\n" << run.out;

  // The list file keeps the design's bytes: the tag raised byte by byte.
  ASSERT_EQ(run_korvide({"T"}, dir.path()).exit_code, 0);
  EXPECT_NE(dir.read("T.STR").find("\xBA   \x83\x52\xB8\xF1          "
                                   "Upper(\xB4\x61)+\x88\x64+\xE9\x5F"
                                   "Abc   "),
            std::string::npos);
}

// The SQL script names the columns as the document names the fields: in
// this Big5 table most second bytes are letters (電話 is B9 71 B8 DC).
TEST(CodePageNames, SqlColumnsAreTheDocumentsFieldNames) {
  TempDir dir;
  dir.write("B5.DBF", read_host_file(realworld("dbffile/test/fixtures/dbase_not_latin1.dbf")));
  BinaryRun run = run_korvide({"--json", "B5", "--encoding=BIG5"}, dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const json document = json::parse(run.out);
  std::vector<std::string> documented;
  for (const json& field : document["fields"]) documented.push_back(field["name"]);
  run = run_korvide({"--sql", "B5", "--encoding=BIG5"}, dir.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::string> columns;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("  \"")) columns.push_back(line.substr(3, line.find('"', 3) - 3));
  }
  EXPECT_EQ(columns, documented);
  ASSERT_GE(columns.size(), 2u);
  EXPECT_EQ(columns[1], "電話");
}

TEST(CodePageNames, UnknownCodePageIsACommandLineError) {
  TempDir dir;
  dir.write("CUSTOMER.DBF", read_host_file(source_dir() + "/examples/CUSTOMER.DBF"));
  const BinaryRun run = run_korvide({"CUSTOMER", "--encoding=KOI8-Q"}, dir.path());
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(dir.names(), std::vector<std::string>{"CUSTOMER.DBF"});
  EXPECT_NE(run.err.find("ERROR: Unknown code page KOI8-Q"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace korvide::testing

// Opening a table: what each driver accepts, the memo file, the header
// figures and fields, the record count, the alias, and every failure of the
// open with each of its choices.
#include <gtest/gtest.h>

#include <tuple>

#include "support/byte_fields.h"
#include "support/dbf_builder.h"
#include "table/names.h"
#include "table/table_fixture.h"

namespace korvide::table {
namespace {

using testing::DbfBuilder;
namespace damage = testing::dbf_damage;

// Four fields of widths 6, 300, 8 and 1 make a record of 316 bytes with its deletion flag, behind
// a header of 161. Many tests below rest on these figures, so a change to a field moves their
// offsets and sizes too. The width of 300 does not fit in one byte, which makes the reader show
// that it handles wide character fields.
DbfBuilder customers() {
  return DbfBuilder()
      .field("CUSTNO", 'N', 6)
      .field("name", 'C', 300)
      .field("BORN", 'D', 8)
      .field("PAID", 'L', 1)
      .records(3);
}

// No answers are scripted, so an unexpected question would meet the end of input and end the run
// by an exception, failing the test.
TEST(TableOpen, OpensAndDescribesTheTable) {
  TableWorld w;
  customers().put(w.files(), "CUST");
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  EXPECT_FALSE(w.area.OPEN_FAILED());
  EXPECT_EQ(w.console(), "");
  // The header is 32 bytes, four descriptors of 32 each and the terminator byte: 161. The record
  // is the deletion flag and the four widths: 316.
  EXPECT_EQ(w.area.HEADER_SIZE(), 32u + 4 * 32 + 1);
  EXPECT_EQ(w.area.RECORD_SIZE(), 1u + 6 + 300 + 8 + 1);
  EXPECT_EQ(w.area.RECORD_COUNT(), 3u);
  EXPECT_EQ(w.area.TABLE_ALIAS(), "CUST");
  // The field added as "name" is expected in capitals.
  std::vector<FieldRow> expected = {
      {"CUSTNO", 'N', 6, 0}, {"NAME", 'C', 300, 0}, {"BORN", 'D', 8, 0}, {"PAID", 'L', 1, 0}};
  EXPECT_EQ(w.area.FIELD_LIST(), expected);
  // An open table without orders answers with empty strings and puts no question. The same calls
  // on an area with no table report DBCMD/2001, as the WorkAreaNotInUse tests show.
  EXPECT_EQ(w.area.ORDER_KEY(1), "");
  EXPECT_EQ(w.area.ORDER_NAME(), "");
  // opens_of() counts attempts, whether or not they succeed, so the index file counts once
  // although none was put there.
  EXPECT_EQ(w.opens_of("CUST.DBF"), 1);
  EXPECT_EQ(w.opens_of("CUST.CDX"), 1);  // the structural index was looked for
  EXPECT_EQ(w.writes(), 0);
}

// The table figures can be asked for before any open: they give zero or empty values without a
// question, while the order calls report that the work area is not in use.
TEST(TableOpen, NoTableValues) {
  TableWorld w;
  EXPECT_EQ(w.area.RECORD_SIZE(), 0u);
  EXPECT_EQ(w.area.HEADER_SIZE(), 0u);
  EXPECT_EQ(w.area.RECORD_COUNT(), 0u);
  EXPECT_TRUE(w.area.FIELD_LIST().empty());
  EXPECT_EQ(w.area.TABLE_ALIAS(), "");
  EXPECT_FALSE(w.area.OPEN_FAILED());
  EXPECT_EQ(w.console(), "");
}

// The file is stored with a forward slash and mixed case but opened with a backslash and capitals,
// so the lookup must treat the two spellings as one. A name that already has its extension gets no
// second one, and the alias drops both directory and extension.
TEST(TableOpen, NameWithExtensionAndDirectory) {
  TableWorld w;
  customers().put(w.files(), "data/Cust.dbf");
  w.area.TABLE_OPEN("DBFNTX", "DATA\\CUST.DBF");
  EXPECT_EQ(w.area.TABLE_ALIAS(), "CUST");
  EXPECT_EQ(w.area.FIELD_LIST().size(), 4u);
  EXPECT_EQ(w.opens_of("DATA\\CUST.DBF"), 1);
}

// The open must not ask for write access, or a file marked read-only would be refused and a
// question would show on the console.
TEST(TableOpen, ReadOnlyTableIsListed) {
  TableWorld w;
  w.files().put("CUST.DBF", customers().bytes(), {1996, 3, 15}, "14:05:32", /*read_only=*/true);
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  EXPECT_EQ(w.console(), "");
  EXPECT_EQ(w.area.RECORD_COUNT(), 3u);
}

// One table to open and what should come of it. The meaning of `memo` depends on `outcome`: for
// kOpens it is what MEMO_FILE() returns, for kMemoMissing it is what missing_memo() returns, and
// for kCorrupt it stays empty because neither memo file may be looked for.
struct VersionCase {
  std::uint8_t version;
  std::uint8_t table_flags;
  bool memo_file;    // whether a memo file lies beside the table
  const char* memo;  // the memo file the open asks for ("" none)
  enum { kOpens, kMemoMissing, kCorrupt } outcome;
  friend void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << int(c.version) << " flags " << int(c.table_flags);
  }
};

class Versions : public ::testing::TestWithParam<VersionCase> {};

// Both drivers take the same version bytes, each with the memo file its
// kind keeps beside the table.
TEST_P(Versions, AcceptedUnderEitherDriverWithTheKindsMemoFile) {
  const VersionCase& c = GetParam();
  for (const char* driver : {"DBFCDX", "DBFNTX"}) {
    SCOPED_TRACE(driver);
    TableWorld w;
    customers()
        .version(c.version)
        .table_flags(c.table_flags)
        .memo(c.memo_file)
        .put(w.files(), "CUST");
    // Only the corrupt cases use this answer. Their question offers Quit alone, so "D" is not
    // accepted, the question is put again, and the end of input then ends the run with exit code
    // 1. In the other cases the empty console shows that nothing was asked.
    w.answer({"D"});
    std::optional<int> exit = w.run([&] { w.area.TABLE_OPEN(driver, "CUST"); });
    const std::string memo = c.memo;
    switch (c.outcome) {
      case VersionCase::kOpens:
        EXPECT_FALSE(exit);
        EXPECT_EQ(w.console(), "");
        EXPECT_EQ(w.area.FIELD_LIST().size(), 4u);
        EXPECT_EQ(w.area.table_detail().value().header.version, c.version);
        EXPECT_EQ(w.area.MEMO_FILE(), memo);
        break;
      case VersionCase::kMemoMissing:
        // Open without it: the structure is all in the table file.
        EXPECT_FALSE(exit);
        EXPECT_EQ(w.console(), "");
        EXPECT_EQ(w.area.FIELD_LIST().size(), 4u);
        EXPECT_EQ(w.area.MEMO_FILE(), "");
        EXPECT_EQ(w.area.missing_memo(), memo);
        break;
      case VersionCase::kCorrupt:
        EXPECT_EQ(exit, 1);
        // A search with rfind from position 0 matches only at the start of the text. The rest of
        // the console, with the repeated question and the trace, is left unchecked here.
        EXPECT_EQ(w.console().rfind(std::string("\r\nError ") + driver +
                                        "/1012  Corruption detected: CUST.DBF\r\nQuit? ",
                                    0),
                  0u)
            << w.console();
        break;
    }
    // A memo file that belongs to the table is looked for once; no other is.
    for (const char* other : {"CUST.DBT", "CUST.FPT"})
      EXPECT_EQ(w.opens_of(other), memo == other ? 1 : 0) << other;
  }
}

// The rows come in pairs where the memo file matters: the same version with and without the file,
// or with and without the flag bit 0x02. Flags 0x03 ask for the memo file and 0x01 do not, so the
// bit has to be tested by itself and not the whole byte compared.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Versions,
    ::testing::Values(VersionCase{0x02, 0, false, "", VersionCase::kOpens},
                      VersionCase{0xFB, 0, false, "", VersionCase::kOpens},
                      VersionCase{0x03, 0, false, "", VersionCase::kOpens},
                      VersionCase{0x06, 0, false, "", VersionCase::kOpens},
                      VersionCase{0x43, 0, false, "", VersionCase::kOpens},
                      VersionCase{0x63, 0, false, "", VersionCase::kOpens},
                      // A memo file beside a table of a kind without one is not looked at.
                      VersionCase{0x03, 0x02, true, "", VersionCase::kOpens},
                      VersionCase{0x83, 0, true, "CUST.DBT", VersionCase::kOpens},
                      VersionCase{0x83, 0, false, "CUST.DBT", VersionCase::kMemoMissing},
                      VersionCase{0x8B, 0, true, "CUST.DBT", VersionCase::kOpens},
                      VersionCase{0x8B, 0, false, "CUST.DBT", VersionCase::kMemoMissing},
                      VersionCase{0xCB, 0, true, "CUST.DBT", VersionCase::kOpens},
                      VersionCase{0xF5, 0, true, "CUST.FPT", VersionCase::kOpens},
                      VersionCase{0xF5, 0, false, "CUST.FPT", VersionCase::kMemoMissing},
                      VersionCase{0xF6, 0, true, "CUST.FPT", VersionCase::kOpens},
                      // Visual FoxPro: the memo file by the table flag 0x02 alone.
                      VersionCase{0x30, 0x02, true, "CUST.FPT", VersionCase::kOpens},
                      VersionCase{0x30, 0x03, true, "CUST.FPT", VersionCase::kOpens},
                      VersionCase{0x30, 0x02, false, "CUST.FPT", VersionCase::kMemoMissing},
                      VersionCase{0x30, 0x00, false, "", VersionCase::kOpens},
                      VersionCase{0x30, 0x01, false, "", VersionCase::kOpens},
                      VersionCase{0x30, 0x00, true, "", VersionCase::kOpens},
                      VersionCase{0x31, 0x02, true, "CUST.FPT", VersionCase::kOpens},
                      VersionCase{0x31, 0x00, false, "", VersionCase::kOpens},
                      VersionCase{0x32, 0x02, true, "CUST.FPT", VersionCase::kOpens},
                      VersionCase{0x32, 0x02, false, "CUST.FPT", VersionCase::kMemoMissing},
                      // Bytes no kind has (level 7's, whose layout these
                      // tables do not have, are tested with its own tables).
                      VersionCase{0x05, 0, false, "", VersionCase::kCorrupt},
                      VersionCase{0x00, 0, false, "", VersionCase::kCorrupt},
                      VersionCase{0x33, 0x02, true, "", VersionCase::kCorrupt},
                      VersionCase{0xF3, 0, true, "", VersionCase::kCorrupt}),
    [](const auto& info) {
      // Test names must be unique and may hold only letters, digits and underscores, so all three
      // inputs go into the name. Version 0x83 with its memo file becomes version131flags0memo, and
      // without it version131flags0nomemo. A new row must differ from the others in at least one
      // of the three.
      return "version" + std::to_string(info.param.version) + "flags" +
             std::to_string(info.param.table_flags) + (info.param.memo_file ? "memo" : "nomemo");
    });

// Opening a table must leave its memo file as it was: one shared open is recorded and no other
// kind of file event.
TEST(TableOpen, MemoFileIsOnlyOpened) {
  TableWorld w;
  customers().version(0xF5).put(w.files(), "CUST");
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  EXPECT_EQ(w.opens_of("CUST.FPT"), 1);
  EXPECT_EQ(w.writes(), 0);
  EXPECT_EQ(w.console(), "");
}

// Every letter opens in every kind under either driver; the widths are the
// descriptor's except where the design fixes them (D 8, L 1, M 10), and a
// Visual FoxPro memo field keeps its descriptor's 4.
TEST(TableOpen, EveryTypeLetterInEveryKind) {
  DbfBuilder all_letters;
  // Each field is given width 4 and 2 decimals whatever its letter, so that a width or decimal
  // count the reader sets itself stands out. The type '0' is named F_Z, which clashes with no
  // other field because Z is not among the letters.
  for (char letter : std::string("CDLMNFIBYTGPVQW0"))
    all_letters.field(std::string("F_") + (letter == '0' ? 'Z' : letter), letter, 4, 2);
  // Builds the expected rows from the same string of letters, so the two loops must keep the same
  // letters in the same order. `visual` stands for versions 0x30 to 0x32, and it changes the memo
  // field alone.
  auto expected = [](bool visual) {
    std::vector<FieldRow> rows;
    for (char letter : std::string("CDLMNFIBYTGPVQW0")) {
      FieldRow row{std::string("F_") + (letter == '0' ? 'Z' : letter), letter, 4, 0};
      if (letter == 'D') row.width = 8;
      if (letter == 'L') row.width = 1;
      if (letter == 'M' && !visual) row.width = 10;
      // Only N and F keep the 2 decimals that were given; the other letters come back with 0.
      if (letter == 'N' || letter == 'F') row.decimals = 2;
      rows.push_back(row);
    }
    return rows;
  };
  for (std::uint8_t version :
       {0x02, 0x03, 0x06, 0x43, 0x63, 0x83, 0x8B, 0xCB, 0xF5, 0xF6, 0xFB, 0x30, 0x31, 0x32}) {
    for (const char* driver : {"DBFCDX", "DBFNTX"}) {
      SCOPED_TRACE(std::to_string(version) + " " + driver);
      TableWorld w;
      // The builder is copied for each pass, so the version and flags set here do not carry over
      // into the next one.
      DbfBuilder(all_letters).version(version).table_flags(0x02).put(w.files(), "ALL");
      std::optional<int> exit = w.run([&] { w.area.TABLE_OPEN(driver, "ALL"); });
      ASSERT_FALSE(exit) << w.console();
      EXPECT_EQ(w.console(), "");
      EXPECT_EQ(w.area.FIELD_LIST(), expected(version >= 0x30 && version <= 0x32));
    }
  }
}

// `file` is a function, so the table's bytes are built when the test runs. PrintTo makes a failure
// show the description in place of the parameter's raw bytes.
struct CountCase {
  const char* what;
  std::function<std::string()> file;
  std::uint32_t count;
  friend void PrintTo(const CountCase& c, std::ostream* os) { *os << c.what; }
};

class RecordCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(RecordCount, FromTheFileLength) {
  TableWorld w;
  w.files().put("T.DBF", GetParam().file());
  w.area.TABLE_OPEN("DBFCDX", "T");
  // This has to hold before the count is looked at. A table that failed to open also counts 0
  // records, which would otherwise pass in the cases that expect 0.
  ASSERT_EQ(w.console(), "");
  EXPECT_EQ(w.area.RECORD_COUNT(), GetParam().count);
}

// Two fields (header 32 + 64 + 1 = 97 bytes), records of 30 bytes.
DbfBuilder thirty() { return DbfBuilder().field("A", 'C', 20).field("B", 'N', 9); }

// The count is the file length less the header length, divided by the record length and rounded
// down; the count stored in the header plays no part. Seven records with the end-of-file byte make
// 308 bytes, and (308 - 97) / 30 gives 7, the odd byte falling away. The header that claims 500
// records has 158 bytes behind it, and (158 - 97) / 30 gives 2.
INSTANTIATE_TEST_SUITE_P(
    Lengths, RecordCount,
    ::testing::Values(CountCase{"records and the end-of-file byte",
                                [] { return thirty().records(7).bytes(); }, 7},
                      CountCase{"no end-of-file byte",
                                [] { return thirty().records(7).eof_marker(false).bytes(); }, 7},
                      CountCase{"a header that claims 500 records",
                                [] { return thirty().records(2).stored_count(500).bytes(); }, 2},
                      CountCase{"1000 bytes, header 98, records of 30",
                                [] {
                                  // Here (1000 - 98) / 30 is 902 / 30, which rounds down to 30.
                                  std::string f = thirty().header_length(98).bytes();
                                  f.resize(1000, ' ');
                                  return f;
                                },
                                30},
                      CountCase{
                          "a file cut inside its header",
                          [] {
                            // The file ends at 150 while the header claims 200, so there is no
                            // record area and the difference must not be taken as an unsigned
                            // number. The cut lies beyond the descriptors and their terminator,
                            // which end at 97, so the table still opens.
                            std::string f =
                                thirty().header_length(200).records(0).eof_marker(false).bytes();
                            damage::truncate(f, 150);
                            return f;
                          },
                          0},
                      CountCase{"record length 0",
                                [] { return thirty().records(3).record_length(0).bytes(); }, 0},
                      CountCase{"a part record at the end",
                                [] {
                                  // The 29 blanks are one byte short of a record: 120 + 29 = 149,
                                  // and 149 / 30 rounds down to 4.
                                  std::string f = thirty().records(4).eof_marker(false).bytes();
                                  return f + std::string(29, ' ');
                                },
                                4}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The terminator at offset 160 ends the field list, so the fields can be read although the file is
// only about 1100 bytes long. The header size is given as stored, and the count is 0 because the
// claimed header runs past the end. The last Damaged case takes the terminator away as well, and
// is then refused.
TEST(TableOpen, HeaderLengthPastTheEndWithTheTerminatorOpens) {
  TableWorld w;
  std::string file = customers().bytes();
  damage::header_length(file, 4000);
  w.files().put("CUST.DBF", file);
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  EXPECT_EQ(w.console(), "");
  EXPECT_EQ(w.area.FIELD_LIST().size(), 4u);
  EXPECT_EQ(w.area.HEADER_SIZE(), 4000u);
  EXPECT_EQ(w.area.RECORD_COUNT(), 0u);
}

TEST(TableOpen, RecordCountFollowsTheGrowingFile) {
  TableWorld w;
  w.files().put("T.DBF", thirty().records(2).eof_marker(false).bytes());
  w.area.TABLE_OPEN("DBFCDX", "T");
  EXPECT_EQ(w.area.RECORD_COUNT(), 2u);
  // The new length is 248, and (248 - 97) / 30 gives 5. RECORD_COUNT() must therefore look at the
  // present file length on each call and not keep the figure from the open.
  w.files().resize("T.DBF", 97 + 30 * 5 + 1);  // another program appends three records
  EXPECT_EQ(w.area.RECORD_COUNT(), 5u);
  // 40 is less than the header's 97 bytes, so the count falls to 0 without a question or a
  // reopening.
  w.files().resize("T.DBF", 40);  // and cuts the file inside the header
  EXPECT_EQ(w.area.RECORD_COUNT(), 0u);
}

struct AliasCase {
  const char* table;
  const char* alias;
  friend void PrintTo(const AliasCase& c, std::ostream* os) { *os << c.table; }
};

class Aliases : public ::testing::TestWithParam<AliasCase> {};

// The alias is only shown, so no name is refused: no question is put.
TEST_P(Aliases, FormedFromTheFileName) {
  // The same spelling is used to store the file and to open it, so a wrong alias points to the
  // forming of the alias and not to the lookup.
  const AliasCase& c = GetParam();
  TableWorld w;
  customers().put(w.files(), c.table);
  w.area.TABLE_OPEN("DBFCDX", c.table);
  EXPECT_EQ(w.console(), "");
  EXPECT_EQ(w.area.TABLE_ALIAS(), c.alias);
  EXPECT_EQ(w.area.FIELD_LIST().size(), 4u);
}

// The alias is the last part of the path without its extension, in capitals, cut to ten bytes.
// Only the last extension goes, so my.table.DBF gives MY.TABLE, and the dot in the directory
// sub.dir is not taken for one. The cut does not trim: "abcdefghi jk" keeps the blank that is its
// tenth byte. Bytes outside ASCII pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Names, Aliases,
                         ::testing::Values(AliasCase{"cust", "CUST"}, AliasCase{"_tmp1", "_TMP1"},
                                           AliasCase{"data/sub.dir/orders.dbf", "ORDERS"},
                                           AliasCase{"LONGTABLENAME", "LONGTABLEN"},
                                           AliasCase{"ABCDEFGHIJ-X", "ABCDEFGHIJ"},
                                           AliasCase{"2024", "2024"},
                                           AliasCase{"MY-DATA", "MY-DATA"}, AliasCase{"A B", "A B"},
                                           AliasCase{"X$", "X$"},
                                           AliasCase{"my.table.DBF", "MY.TABLE"},
                                           AliasCase{"caf\xc3\xa9", "CAF\xc3\xa9"},
                                           AliasCase{"abcdefghi jk", "ABCDEFGHI "}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// --- The table file's open failure: driver/1001 with Quit, Retry, Default.

TEST(TableOpenFailure, OpenErrorDefaultLeavesNoTable) {
  TableWorld w;
  customers().put(w.files(), "CUST");
  // The refusal lasts until clear_faults() is called for the name, so a retry alone does not get
  // past it. Error 5 is access denied, which is put to the user; error 32, a sharing violation, is
  // not.
  w.calls().refuse_opens("CUST.DBF", 5);
  w.answer({"D"});
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  EXPECT_EQ(w.console(),
            report_text("Error DBFCDX/1001  Open error: CUST.DBF", 5, "Quit, Retry, Default"));
  // Default does not set OPEN_FAILED(); in these tests it is true only when another program holds
  // a file. After Default the missing table shows in the zero sizes, the empty field list and the
  // empty alias.
  EXPECT_FALSE(w.area.OPEN_FAILED());
  EXPECT_EQ(w.area.RECORD_SIZE(), 0u);
  EXPECT_TRUE(w.area.FIELD_LIST().empty());
  EXPECT_EQ(w.area.TABLE_ALIAS(), "");
}

TEST(TableOpenFailure, OpenErrorRetryOpensOnceTheFileIsFree) {
  TableWorld w;
  customers().put(w.files(), "CUST");
  w.calls().refuse_opens("CUST.DBF", 5);
  w.answer({"R"});  // the fault is still there: asked again
  // The function runs before this answer is handed over, so the fault is gone when the retry
  // reaches the file. That makes three attempts: the first, the retry that is refused again, and
  // the one that succeeds.
  w.answer_after("R", [&] { w.calls().clear_faults("CUST.DBF"); });
  w.area.TABLE_OPEN("DBFNTX", "CUST");
  EXPECT_EQ(w.input.answered, 2);
  EXPECT_EQ(w.opens_of("CUST.DBF"), 3);
  EXPECT_EQ(w.area.FIELD_LIST().size(), 4u);
  EXPECT_EQ(w.area.TABLE_ALIAS(), "CUST");
}

// No file is put in the file system, so the open fails with error 2, file not found. The question
// comes first on the console; after Quit the message is repeated with its error number on one
// line, followed by the call trace, and the run ends with exit code 1.
TEST(TableOpenFailure, OpenErrorQuitEndsWithTheTrace) {
  TableWorld w;
  w.answer({"Q"});
  EXPECT_EQ(w.run([&] { w.area.TABLE_OPEN("DBFNTX", "MISSING"); }), 1);
  const std::string& text = w.console();
  EXPECT_EQ(
      text.rfind(
          report_text("Error DBFNTX/1001  Open error: MISSING.DBF", 2, "Quit, Retry, Default"), 0),
      0u);
  EXPECT_NE(text.find("\r\nError DBFNTX/1001  Open error: MISSING.DBF (DOS Error 2) \r\nCalled "
                      "from TABLE_OPEN("),
            std::string::npos)
      << text;
}

// Error 32 means another program has the file open. The caller learns of it from OPEN_FAILED() and
// can try again itself, so no question is put. The open stops there: the index file is not looked
// for and the area holds no table.
TEST(TableOpenFailure, HeldTableIsNeverReported) {
  TableWorld w;
  customers().put(w.files(), "CUST");
  w.calls().refuse_opens("CUST.DBF", 32);
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  EXPECT_TRUE(w.area.OPEN_FAILED());
  EXPECT_EQ(w.console(), "");
  EXPECT_EQ(w.input.answered, 0);
  EXPECT_EQ(w.area.RECORD_SIZE(), 0u);
  EXPECT_EQ(w.opens_of("CUST.CDX"), 0);
}

// --- The memo file: driver/1002 with Quit, Retry, Default.

// A memo file that is not there is no failure: the structure is all in the
// table file, and the open names the memo file it looked for.
TEST(TableOpenFailure, MissingMemoIsNamedNotReported) {
  // The table flag 0x02 set below matters for version 0x30 alone, which names its memo file by
  // that flag; 0x83 and 0xF5 have one by their version.
  for (const auto& [version, driver, memo] :
       {std::tuple{0x83, "DBFNTX", "CUST.DBT"}, std::tuple{0xF5, "DBFCDX", "CUST.FPT"},
        std::tuple{0x30, "DBFCDX", "CUST.FPT"}}) {
    SCOPED_TRACE(memo);
    TableWorld w;
    customers()
        .version(static_cast<std::uint8_t>(version))
        .table_flags(0x02)
        .memo(false)
        .put(w.files(), "CUST");
    w.area.TABLE_OPEN(driver, "CUST");
    EXPECT_EQ(w.console(), "");
    EXPECT_FALSE(w.area.OPEN_FAILED());
    EXPECT_EQ(w.area.missing_memo(), memo);
    EXPECT_EQ(w.area.MEMO_FILE(), "");
    EXPECT_EQ(w.area.FIELD_LIST().size(), 4u);
  }
}

// One that is there but will not open is put to the user as before.
TEST(TableOpenFailure, MemoDefaultLeavesNoTable) {
  TableWorld w;
  customers().version(0x83).put(w.files(), "CUST");
  // The memo file exists but refuses to open, which sets this apart from the missing file above:
  // the user is asked, and missing_memo() stays empty.
  w.calls().refuse_opens("CUST.DBT", 5);
  w.answer({"D"});
  w.area.TABLE_OPEN("DBFNTX", "CUST");
  EXPECT_EQ(w.console(),
            report_text("Error DBFNTX/1002  Open error: CUST.DBT", 5, "Quit, Retry, Default"));
  EXPECT_FALSE(w.area.OPEN_FAILED());
  // The table file itself opened without trouble, yet Default at the memo question gives up the
  // whole table, so the header size and alias must be back to their empty values.
  EXPECT_EQ(w.area.HEADER_SIZE(), 0u);
  EXPECT_EQ(w.area.TABLE_ALIAS(), "");
  EXPECT_EQ(w.area.missing_memo(), "");
}

// The memo file is tried twice, once refused and once after the fault is cleared, and the open
// then carries on to a complete table.
TEST(TableOpenFailure, MemoRetry) {
  TableWorld w;
  customers().version(0xF5).put(w.files(), "CUST");
  w.calls().refuse_opens("CUST.FPT", 5);
  w.answer_after("R", [&] { w.calls().clear_faults("CUST.FPT"); });
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  EXPECT_EQ(w.opens_of("CUST.FPT"), 2);
  EXPECT_EQ(w.area.FIELD_LIST().size(), 4u);
}

TEST(TableOpenFailure, MemoQuit) {
  TableWorld w;
  customers().version(0xF5).put(w.files(), "CUST");
  w.calls().refuse_opens("CUST.FPT", 5);
  w.answer({"Q"});
  EXPECT_EQ(w.run([&] { w.area.TABLE_OPEN("DBFCDX", "CUST"); }), 1);
  EXPECT_NE(
      w.console().find(
          "Error DBFCDX/1002  Open error: CUST.FPT (DOS Error 5) \r\nCalled from TABLE_OPEN("),
      std::string::npos);
}

// A memo file held by another program fails the whole open in the same quiet way as a held table,
// although the table file could be opened.
TEST(TableOpenFailure, HeldMemoIsNeverReported) {
  TableWorld w;
  customers().version(0xF5).put(w.files(), "CUST");
  w.calls().refuse_opens("CUST.FPT", 32);
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  EXPECT_TRUE(w.area.OPEN_FAILED());
  EXPECT_EQ(w.console(), "");
  EXPECT_EQ(w.area.RECORD_SIZE(), 0u);
}

// --- Damaged tables: driver/1012, Quit only.

struct DamageCase {
  const char* what;
  // Changes the bytes of a good customers() table in place, so that each case differs from a
  // readable file by its own damage alone.
  std::function<void(std::string&)> damage;
  friend void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.what; }
};

class Damaged : public ::testing::TestWithParam<DamageCase> {};

TEST_P(Damaged, CorruptionDetectedOffersQuitOnly) {
  std::string file = customers().bytes();
  GetParam().damage(file);
  TableWorld w;
  w.files().put("CUST.DBF", file);
  // Retry and Default are not offered: they put the question again.
  w.answer({"R", "D", "X"});
  EXPECT_EQ(w.run([&] { w.area.TABLE_OPEN("DBFCDX", "CUST"); }), 1);
  const std::string question = "\r\nError DBFCDX/1012  Corruption detected: CUST.DBF\r\nQuit? ";
  // Each answer that is not accepted repeats only the choices, not the message. Three such answers
  // give four "Quit? " prompts in all, and the end of input at the fourth counts as Quit, hence
  // the exit code 1.
  EXPECT_EQ(w.console().rfind(question + "\r\nQuit? \r\nQuit? \r\nQuit? ", 0), 0u) << w.console();
  EXPECT_EQ(w.input.answered, 3);  // the fourth question met the end of input
  EXPECT_NE(w.console().find("Called from TABLE_OPEN("), std::string::npos);
}

// Field numbers count from 0, so the cases change BORN, CUSTNO and PAID. The type letter is
// compared exactly: 'c' is refused though 'C' is read, and the zero byte is refused though the
// digit '0' is a valid type. The cut at 32 + 3 * 32 + 5 = 133 leaves only five bytes of the fourth
// descriptor.
INSTANTIATE_TEST_SUITE_P(
    Tables, Damaged,
    ::testing::Values(
        DamageCase{"empty file", [](std::string& f) { damage::truncate(f, 0); }},
        DamageCase{"header cut at 31 bytes", [](std::string& f) { damage::truncate(f, 31); }},
        DamageCase{"version byte 0x04", [](std::string& f) { damage::version(f, 0x04); }},
        DamageCase{"field type X", [](std::string& f) { damage::field_type(f, 2, 'X'); }},
        DamageCase{"field type in lower case",
                   [](std::string& f) { damage::field_type(f, 0, 'c'); }},
        DamageCase{"field type 0", [](std::string& f) { damage::field_type(f, 3, '\0'); }},
        DamageCase{"descriptors beyond the end of the file",
                   [](std::string& f) { damage::truncate(f, 32 + 3 * 32 + 5); }},
        // With the terminator gone, the blank records are read as descriptors.
        DamageCase{"header length past the end of the file and no terminator",
                   [](std::string& f) {
                     // Both changes are needed. descriptor(4) is the place just after the four
                     // descriptors, offset 160, where the terminator stands; with the terminator
                     // left in place the table would open, as
                     // HeaderLengthPastTheEndWithTheTerminatorOpens shows.
                     damage::header_length(f, 4000);
                     testing::put_u8(f, damage::descriptor(4), ' ');
                   }}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(TableOpenFailure, ShortHeaderSweepNeverOpens) {
  std::string whole = customers().bytes();
  // Covers each length from 0 to 31, below the 32 bytes of the fixed header. No answer is
  // scripted, so the end of input at the first question ends the run.
  for (std::size_t n = 0; n < 32; ++n) {
    TableWorld w;
    w.files().put("CUST.DBF", whole.substr(0, n));
    EXPECT_EQ(w.run([&] { w.area.TABLE_OPEN("DBFNTX", "CUST"); }), 1) << n;
    EXPECT_NE(w.console().find("Error DBFNTX/1012  Corruption detected: CUST.DBF"),
              std::string::npos)
        << n;
  }
}

// --- The work area not in use: DBCMD/2001 with Quit and Default.

TEST(WorkAreaNotInUse, DefaultDoesNothing) {
  TableWorld w;
  // One answer for each of the four calls: every call reports afresh, and Default makes it return
  // false or an empty string.
  w.answer({"D", "D", "D", "D"});
  EXPECT_FALSE(w.area.ORDER_ADD("CUST"));
  EXPECT_EQ(w.area.ORDER_SELECT(1), "");
  EXPECT_EQ(w.area.ORDER_KEY(1), "");
  EXPECT_EQ(w.area.ORDER_NAME(), "");
  std::string one =
      report_text("Error DBCMD/2001  Workarea not in use", std::nullopt, "Quit, Default");
  EXPECT_EQ(w.console(), one + one + one + one);
  // The check comes before any file access, so ORDER_ADD does not even look for the index file.
  EXPECT_EQ(w.calls().events().size(), 0u);
}

TEST(WorkAreaNotInUse, QuitNamesTheOperation) {
  for (const char* op : {"ORDER_ADD", "ORDER_SELECT", "ORDER_KEY", "ORDER_NAME"}) {
    TableWorld w;
    w.answer({"Q"});
    // The trace must name the operation the caller used, so each one is called directly. There is
    // no DOS error in the text, because no system call has failed.
    std::optional<int> exit = w.run([&] {
      std::string name = op;
      if (name == "ORDER_ADD") w.area.ORDER_ADD("CUST");
      if (name == "ORDER_SELECT") w.area.ORDER_SELECT(1);
      if (name == "ORDER_KEY") w.area.ORDER_KEY();
      if (name == "ORDER_NAME") w.area.ORDER_NAME();
    });
    EXPECT_EQ(exit, 1) << op;
    EXPECT_NE(w.console().find("\r\nError DBCMD/2001  Workarea not in use\r\nCalled from " +
                               std::string(op) + "("),
              std::string::npos)
        << w.console();
  }
}

TEST(WorkAreaNotInUse, AfterDefaultOnTheTableOpen) {
  TableWorld w;
  w.calls().refuse_opens("CUST.DBF", 5);
  // The first "D" answers the table's open error and the second the report from ORDER_ADD. Default
  // at the open leaves the area not in use, just as if no open had been tried.
  w.answer({"D", "D"});
  w.area.TABLE_OPEN("DBFCDX", "CUST");
  EXPECT_FALSE(w.area.ORDER_ADD("CUST"));
  EXPECT_NE(w.console().find("Error DBCMD/2001  Workarea not in use"), std::string::npos);
}

}  // namespace
}  // namespace korvide::table

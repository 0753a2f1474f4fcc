// Real tables written by other software, listed by the built program: the
// whole list file compared byte for byte. The field rows and the summary
// figures were checked against an independent DBF reader (python3-dbfread:
// names, types, widths, decimals, header and record lengths, record counts);
// the tag names and their creation order against the files' provenance notes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "integration/program_world.h"
#include "support/container_notice.h"
#include "support/table_findings.h"

namespace korvide::testing::integration {
namespace {

using namespace rows;

// Every table's file time, set after the copy.
const std::string kDate = date_row("Monday, March 29, 1999", "4:45 pm");

// One run of the program and all that it must leave behind. WholeListFileOfEachTable copies
// `files` out of `folder` into an empty scratch directory, runs the program there with `args`, and
// compares `list_file` with the bytes of `pages`.
struct RealListing {
  // Goes to SCOPED_TRACE, so a failure inside the shared loop names the case it came from.
  const char* what;
  const char* folder;              // under the real-world folder
  // The first entry gets its file time set and is the one read for the missing-container notice,
  // so putting an index or memo file first would break both steps. The names keep the letter case
  // they have in the real-world folder, since they also form the path that is read.
  std::vector<std::string> files;  // copied into the scratch directory, the table first
  // The program's words as typed. Their spelling matters: the list file takes its base name from
  // the word with its letter case kept, while the page title is in capitals. So "cb6demo.dbf"
  // gives cb6demo.STR under the title CB6DEMO.DBF, and "PRIV4" finds PRIV4.dbf on disk.
  std::vector<std::string> args;
  // Relative to the scratch directory. This is the one new name a run may add; any other, even a
  // backup, fails the comparison of names after the run.
  const char* list_file;
  // The expected list file, page by page, with rows written in UTF-8; listing_bytes turns them
  // into the bytes of the file. The one-column pages come from one_column_page, which also expects
  // each to come out at 60 rows.
  std::vector<ExpectedPage> pages;
};

// Builds the cases anew on each call. The summary figures can be worked out from the field rows
// when a case is added: the header is 32 bytes plus 32 per field plus an ending, and the record is
// one byte plus the field widths. PEOPLE has 8 fields, so 32 + 256 + 1 = 289, and its widths add
// up to 63, so the record is 64. The NTX tables here end their header with two bytes (ABERTAS: 32
// + 224 + 2 = 258), and the Visual FoxPro ones add 263 more (calls: 32 + 192 + 1 + 263 = 488).
std::vector<RealListing> real_listings() {
  // Shared by the two CB6DEMO cases, whose tables have the same seven fields but differ in record
  // count and in the order of their tags. The widths add up to 27, which gives the record size of
  // 28 in both summaries. A change to a row here changes both expected files.
  const std::vector<std::string> cb6_fields = {
      "║   1  LOCATION   Character    10                                              ║",
      "║   2  LENGTH     Number        2   0                                          ║",
      "║   3  WIDTH      Number        2   0                                          ║",
      "║   4  HEIGHT     Number        2   0                                          ║",
      "║   5  WEIGHT     Number        3   0                                          ║",
      "║   6  QUANTITY   Number        2   0                                          ║",
      "║   7  COLOUR     Character     6                                              ║",
  };
  // Also shared by both CB6DEMO cases. It stays in capitals even for the run that names the table
  // "cb6demo.dbf".
  const std::string cb6_title =
      "╔════════════════════════════════ CB6DEMO.DBF ═════════════════════════════════╗";

  // Built by hand because one_column_page knows only the single-column frame. The left column
  // holds 30 fields, so field 31 starts the right column in the same row as field 1, and the other
  // rows have an empty right half.
  ExpectedPage dbase_03;
  // Both field 1 and field 31 are called POINT_ID, one Character and one Number, so the repeated
  // name in the first field row is intended. The 30 field rows and the 21 empty rows make up the
  // same 51 body rows that one_column_page fills; a field row added here must take one from the
  // 21. The summary follows from the fields: 32 + 31 * 32 + 1 = 1,025, and widths of 589 plus one
  // byte make 590.
  dbase_03.row("╔════════════════════════════════ DBASE_03.DBF ════════════════════════════════╗")
      .row(kDate)
      .row(kEmpty)
      .row("║ # of Records 14               Header Size 1,025              Record Size 590 ║")
      .rows(kHeadTwo)
      .row("║   1  POINT_ID   Character    12      │   31  POINT_ID   Number        9   0  ║")
      .row("║   2  TYPE       Character    20      │                                       ║")
      .row("║   3  SHAPE      Character    20      │                                       ║")
      .row("║   4  CIRCULAR_D Character    20      │                                       ║")
      .row("║   5  NON_CIRCUL Character    60      │                                       ║")
      .row("║   6  FLOW_PRESE Character    20      │                                       ║")
      .row("║   7  CONDITION  Character    20      │                                       ║")
      .row("║   8  COMMENTS   Character    60      │                                       ║")
      .row("║   9  DATE_VISIT Date          8      │                                       ║")
      .row("║  10  TIME       Character    10      │                                       ║")
      .row("║  11  MAX_PDOP   Number        5   1  │                                       ║")
      .row("║  12  MAX_HDOP   Number        5   1  │                                       ║")
      .row("║  13  CORR_TYPE  Character    36      │                                       ║")
      .row("║  14  RCVR_TYPE  Character    36      │                                       ║")
      .row("║  15  GPS_DATE   Date          8      │                                       ║")
      .row("║  16  GPS_TIME   Character    10      │                                       ║")
      .row("║  17  UPDATE_STA Character    36      │                                       ║")
      .row("║  18  FEAT_NAME  Character    20      │                                       ║")
      .row("║  19  DATAFILE   Character    20      │                                       ║")
      .row("║  20  UNFILT_POS Number       10   0  │                                       ║")
      .row("║  21  FILT_POS   Number       10   0  │                                       ║")
      .row("║  22  DATA_DICTI Character    20      │                                       ║")
      .row("║  23  GPS_WEEK   Number        6   0  │                                       ║")
      .row("║  24  GPS_SECOND Number       12   3  │                                       ║")
      .row("║  25  GPS_HEIGHT Number       16   3  │                                       ║")
      .row("║  26  VERT_PREC  Number       16   1  │                                       ║")
      .row("║  27  HORZ_PREC  Number       16   1  │                                       ║")
      .row("║  28  STD_DEV    Number       16   6  │                                       ║")
      .row("║  29  NORTHING   Number       16   3  │                                       ║")
      .row("║  30  EASTING    Number       16   3  │                                       ║")
      .row(kEmptyTwo, 21)
      .row(kBottomTwo)
      .row(page_number(1));

  // Points to keep in mind when editing a case. Tags are expected in the order the program lists
  // them, so sorting them would break the creation-order cases. A key is cut at 58 characters, as
  // in ACCTQPTH, which ends at "trim(Table". A backslash is written twice in the source, so such
  // rows look one column too wide but are not. The /n pattern picks index files by name and not by
  // table, which is why ABERTAS shows keys of other aliases such as Ban and Cli. A table with no
  // index passes an empty list and gets no index section.
  return {
      {"a structural CDX with a memo file beside: the tags in creation order, not name order",
       "codebase/examples/DATA",
       {"PEOPLE.DBF", "PEOPLE.CDX", "PEOPLE.FPT"},
       {"PEOPLE"},
       "PEOPLE.STR",
       {one_column_page(
           "╔═════════════════════════════════ PEOPLE.DBF ═════════════════════════════════╗",
           kDate,
           "║ # of Records 2                Header Size 289                 Record Size 64 ║",
           {"║   1  F_NAME     Character    10                                              ║",
            "║   2  L_NAME     Character    10                                              ║",
            "║   3  ADDRESS    Character    15                                              ║",
            "║   4  AGE        Number        2   0                                          ║",
            "║   5  BIRTH_DATE Date          8                                              ║",
            "║   6  MARRIED    Logical       1                                              ║",
            "║   7  AMOUNT     Number        7   2                                          ║",
            "║   8  COMMENT    Memo         10                                              ║"},
           {"║   PPL_AGE       Age                                                          ║",
            "║   PPL_BRTH      Birth_Date                                                   ║",
            "║   PPL_NAME      L_Name+f_Name                                                ║",
            "║   PPL_AMNT      Amount                                                       ║",
            "║   PPL_ADDR      Address                                                      ║"})}},
      {"two CDX files found by /n, none structural: file by file in name order, each in creation "
       "order",
       "codebase/CodeBaseServer2020/development/SpeedDemo",
       {"CB6DEMO.DBF", "NUMTAGS.CDX", "CHARTAGS.CDX"},
       {"CB6DEMO", "/n*.CDX"},
       "CB6DEMO.STR",
       {one_column_page(
           cb6_title, kDate,
           "║ # of Records 1,000            Header Size 257                 Record Size 28 ║",
           cb6_fields,
           {"║   LOCTAG        Location                                                     ║",
            "║   COLTAG        Colour                                                       ║",
            "║   LENTAG        Length                                                       ║",
            "║   WIDTAG        Width                                                        ║",
            "║   HEITAG        Height                                                       ║",
            "║   WEITAG        Weight                                                       ║",
            "║   QUATAG        Quantity                                                     ║"})}},
      {"39,000 records and a structural CDX of 900 KB",
       "codebase/CodeBaseServer2020/development/SpeedDemo/VER1",
       {"CB6DEMO.DBF", "CB6DEMO.CDX"},
       {"cb6demo.dbf"},
       "cb6demo.STR",
       {one_column_page(
           cb6_title, kDate,
           "║ # of Records 39,000           Header Size 257                 Record Size 28 ║",
           cb6_fields,
           {"║   LOCTAG        Location                                                     ║",
            "║   LENTAG        Length                                                       ║",
            "║   WIDTAG        Width                                                        ║",
            "║   HEITAG        Height                                                       ║",
            "║   WEITAG        Weight                                                       ║",
            "║   QUATAG        Quantity                                                     ║",
            "║   COLTAG        Colour                                                       ║"})}},
      {"lower-case names on disk, no records, keys cut to their cell",
       "codebase/CodeBaseServer2020/development/CBLatest/server",
       {"PRIV4.dbf", "PRIV4.cdx"},
       {"PRIV4"},
       "PRIV4.STR",
       {one_column_page(
           "╔═════════════════════════════════ PRIV4.DBF ══════════════════════════════════╗",
           kDate,
           "║ # of Records 0                Header Size 321                Record Size 313 ║",
           {"║   1  ACCOUNTID  Character    20                                              ║",
            "║   2  PATH       Character   250                                              ║",
            "║   3  TABLE      Character    36                                              ║",
            "║   4  READ       Logical       1                                              ║",
            "║   5  APPEND     Logical       1                                              ║",
            "║   6  DELETE     Logical       1                                              ║",
            "║   7  UPDATE     Logical       1                                              ║",
            "║   8  INDEX      Logical       1                                              ║",
            "║   9  COMPRESS   Logical       1                                              ║"},
           {"║   ACCOUNT       Upper(Accountid)                                             ║",
            "║   ACCTQPTH      Upper(Trim(Accountid)+','+substr(Trim(Path)+'\\'+trim(Table   ║",
            "║   PATH_TBL      Upper(SubStr(Trim(Path)+'\\'+trim(Table),1,220))              ║",
            "║   PDELETED      Recno()                                                      ║",
            "║   PRIVILEG      Upper(Accountid) + Upper( SubStr((Trim(Path)+'|'+trim(Tabl   ║",
            "║   TABLE         Upper(Table)                                                 ║"})}},
      {"fourteen NTX files found by /n: the NTX driver, files in name order",
       "cashflow-app",
       {"ABERTAS.DBF", "ABERTAS.NTX", "ABTDAT.NTX", "BANCONT.NTX", "BANNRO.NTX", "CLICOD.NTX",
        "CLINOM.NTX", "CODHIS.NTX", "DESHIS.NTX", "IMPCOD.NTX", "IMPNOM.NTX", "MOVCOD.NTX",
        "MOVDTA.NTX", "PAGAS.NTX", "PGDTA.NTX", "PAGAS.DBF"},
       {"ABERTAS", "/n*.NTX"},
       "ABERTAS.STR",
       {one_column_page(
           "╔════════════════════════════════ ABERTAS.DBF ═════════════════════════════════╗",
           kDate,
           "║ # of Records 6                Header Size 258                 Record Size 50 ║",
           {"║   1  CODCLI     Character     7                                              ║",
            "║   2  NRODOC     Character     8                                              ║",
            "║   3  NPARCE     Number        2   0                                          ║",
            "║   4  DTAABT     Date          8                                              ║",
            "║   5  VALORAP    Number       12   2                                          ║",
            // Stored with 2 decimals; a date shows none.
            "║   6  DTAVCM     Date          8                                              ║",
            "║   7  CODHIS     Number        4   0                                          ║"},
           {"║   ABERTAS       Abt->codcli + Abt->nrodoc                                    ║",
            "║   ABTDAT        DtoC(Abt->dtaabt)                                            ║",
            "║   BANCONT       Ban->banco                                                   ║",
            "║   BANNRO        Str(Ban->nconta,10,0)                                        ║",
            "║   CLICOD        Str(Cli->codigo,6,0) + Cli->tipocf                           ║",
            "║   CLINOM        Cli->nome                                                    ║",
            "║   CODHIS        Str(His->codigo,4,0)                                         ║",
            "║   DESHIS        His->descri                                                  ║",
            "║   IMPCOD        Str(Imp->codi_Imp,1,0)                                       ║",
            "║   IMPNOM        Imp->nome_Imp                                                ║",
            "║   MOVCOD        Str(Mov->codmov,6,0)                                         ║",
            "║   MOVDTA        DtoC(Mov->dtamov)                                            ║",
            "║   PAGAS         Str(Pag->ndupli,8,0)                                         ║",
            "║   PGDTA         DtoC(Pag->dtapag)                                            ║"})}},
      {"without /n only the NTX file of the table's own name",
       "cashflow-app",
       {"PAGAS.DBF", "PAGAS.NTX", "PGDTA.NTX"},
       {"pagas.dbf"},
       "pagas.STR",
       {one_column_page(
           "╔═════════════════════════════════ PAGAS.DBF ══════════════════════════════════╗",
           kDate,
           "║ # of Records 26               Header Size 386                 Record Size 80 ║",
           {"║   1  NDUPLI     Number        8   0                                          ║",
            "║   2  NRODOC     Character     8                                              ║",
            "║   3  CLIFOR     Character     7                                              ║",
            "║   4  NPPAGA     Number        2   0                                          ║",
            "║   5  NPAPAG     Number        2   0                                          ║",
            "║   6  DTAPAG     Date          8                                              ║",
            "║   7  VALORPG    Number       12   2                                          ║",
            "║   8  VALORAP    Number       12   2                                          ║",
            "║   9  DTAABT     Date          8                                              ║",
            "║  10  DTAVCM     Date          8                                              ║",
            "║  11  CODHIS     Number        4   0                                          ║"},
           {"║   PAGAS         Str(Pag->ndupli,8,0)                                         ║"})}},
      {"a Visual FoxPro table with its memo flag, FPT and structural CDX: the descriptor's memo "
       "width",
       "infused-dbf/spec/fixtures/v30db",
       {"calls.dbf", "calls.CDX", "calls.FPT"},
       {"calls"},
       "calls.STR",
       {one_column_page(
           "╔═════════════════════════════════ CALLS.DBF ══════════════════════════════════╗",
           kDate,
           "║ # of Records 16               Header Size 488                Record Size 283 ║",
           {"║   1  CALL_ID    Integer       4                                              ║",
            "║   2  CONTACT_ID Integer       4                                              ║",
            "║   3  CALL_DATE  DateTime      8                                              ║",
            "║   4  CALL_TIME  DateTime      8                                              ║",
            "║   5  SUBJECT    Character   254                                              ║",
            "║   6  NOTES      Memo          4                                              ║"},
           {"║   CALL_ID       Call_Id                                                      ║",
            "║   CONTACT_ID    Contact_Id                                                   ║"})}},
      {"a Visual FoxPro table without memo: its null-flags field is listed",
       "php-xbase/tests/Resources/cdx",
       {"issue115.dbf", "issue115.cdx"},
       {"issue115"},
       "issue115.STR",
       {one_column_page(
           "╔════════════════════════════════ ISSUE115.DBF ════════════════════════════════╗",
           kDate,
           "║ # of Records 9                Header Size 616                Record Size 123 ║",
           {"║   1  COD        Character     4                                              ║",
            "║   2  DENUMIRE   Character    36                                              ║",
            "║   3  CONT_VAN   Character    20                                              ║",
            "║   4  TEL        Character    16                                              ║",
            "║   5  BI_SERIE   Character     2                                              ║",
            "║   6  BI_NUMAR   Character    10                                              ║",
            "║   7  BI_POL     Character    16                                              ║",
            "║   8  MASINA     Character    16                                              ║",
            "║   9  BLOCAT     Number        1   0                                          ║",
            "║  10  _NULLFLAGS NullFlags     1                                              ║"},
           {"║   DENUMIRE      Denumire                                                     ║",
            "║   COD           Cod                                                          ║"})}},
      {"a table with a DBT memo and no NTX file beside it: the compact driver opens its DBT",
       "dbd-xbase/t",
       {"test.dbf", "test.dbt"},
       {"test"},
       "test.STR",
       {one_column_page(
           "╔══════════════════════════════════ TEST.DBF ══════════════════════════════════╗",
           kDate,
           "║ # of Records 3                Header Size 193                Record Size 279 ║",
           {"║   1  ID         Number        5   0                                          ║",
            "║   2  MSG        Character   254                                              ║",
            "║   3  NOTE       Memo         10                                              ║",
            "║   4  BOOLEAN    Logical       1                                              ║",
            "║   5  DATES      Date          8                                              ║"},
           {})}},
      {"31 fields of mixed-case names, no index: two columns, the last field alone on the right",
       "infused-dbf/spec/fixtures",
       {"dbase_03.dbf"},
       {"dbase_03"},
       "dbase_03.STR",
       {dbase_03}},
  };
}

// A mismatch found by EXPECT lets the remaining checks and cases run, while the ASSERT on the list
// file ends the whole test, later cases included.
TEST(RealTableListing, WholeListFileOfEachTable) {
  // The vector returned by real_listings lives until the loop ends, so `c` can safely be a
  // reference into it.
  for (const RealListing& c : real_listings()) {
    SCOPED_TRACE(c.what);
    // A fresh directory for each case. Files left by an earlier one would be found by patterns
    // such as /n*.NTX and would spoil the comparison of names.
    TempDir dir;
    copy_real(dir, c.folder, c.files);
    // Must follow the copy, because writing the file gives it the present time. The 16:45 here is
    // the "4:45 pm" of kDate, so the two change together; korvide_in fixes the program's time zone
    // at UTC, the zone in which set_file_time reads these figures. The ASSERT inside that helper
    // leaves only the helper, so if setting the time fails the case still runs and its date row
    // differs as well.
    set_file_time(dir, c.files.front(), 1999, 3, 29, 16, 45);
    // Taken after the copies and before the run. It serves twice: missing_container_notice is
    // given the names that lay beside the table, and the check at the end expects them to be the
    // only ones besides the list file.
    const std::vector<std::string> before = dir.names();

    // The scratch directory is the working directory, so the bare names in `args` refer to the
    // copies. No input is given, so a failure report would find no answer waiting.
    const BinaryRun run = korvide_in(dir, c.args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // A table whose database container was not copied with it is listed
    // all the same, with one notice.
    // (Its findings are the warnings' own tests'.)
    EXPECT_EQ(
        testing::without_table_findings(run.err),
        testing::missing_container_notice(c.files.front(), dir.read(c.files.front()), before));
    // None of these cases uses /o, so the listing belongs in the default list file and nothing may
    // reach standard output.
    EXPECT_EQ(run.out, "");
    // Fatal, since the read below needs the file. The program's error output is shown because it
    // is the likeliest place to learn why no list file was made.
    ASSERT_TRUE(dir.exists(c.list_file)) << run.err;
    // The whole file is compared, so the frame, the padding, the line ends and the page number
    // count as much as the figures.
    const std::string expected = listing_bytes(c.pages);
    const std::string actual = dir.read(c.list_file);
    // Compared inside EXPECT_TRUE so that a failure prints where the two first differ, where
    // EXPECT_EQ would print both listings in full.
    EXPECT_TRUE(actual == expected) << first_difference(expected, actual);

    // The list file is the only new name, and the copies are as they were.
    std::vector<std::string> after = dir.names();
    // Takes the list file out by value and leaves the other names in their order, which the
    // comparison with `before` depends on. No list file existed before the run, so a backup would
    // be an extra name and would fail here.
    std::erase(after, std::string(c.list_file));
    EXPECT_EQ(after, before);
    // Equal names do not show that the contents are untouched, so each copy is read again and
    // compared with its source. This covers the memo and index files as well as the table.
    for (const std::string& name : c.files) {
      EXPECT_TRUE(dir.read(name) == read_host_file(realworld(std::string(c.folder) + "/" + name)))
          << name;
    }
  }
}

// A table in another directory whose name has a period, named from a
// sibling directory: the name is cut at the period of its file-name part
// only, the structural index and the list file lie beside the table, and
// /n searches that directory.
TEST(RealTableListing, TableInADirectoryWithAPeriod) {
  // Both cases below share this one tree, unlike the test above. Their list files have different
  // names and places, so neither run replaces what the other wrote.
  TempDir dir;
  // The file is there so that the directory exists: the program is started in work/, and the "../"
  // in the arguments is taken from there.
  dir.write("work/.keep", "");
  // The table comes with its structural CDX and its memo file. The first case names no index, so
  // its tags show that the CDX was looked for beside the table and not in work/.
  for (const char* name : {"PEOPLE.DBF", "PEOPLE.CDX", "PEOPLE.FPT"})
    dir.write(std::string("sub.dir/") + name,
              read_host_file(realworld(std::string("codebase/examples/DATA/") + name)));
  // Put in the same directory as the PEOPLE files on purpose: "a*" has to pick the two NTX files
  // in spite of their capitals and leave PEOPLE.CDX out.
  for (const char* name : {"ABERTAS.DBF", "ABERTAS.NTX", "ABTDAT.NTX"})
    dir.write(std::string("sub.dir/") + name,
              read_host_file(realworld(std::string("cashflow-app/") + name)));
  // The same five rows, in creation order, as the PEOPLE case of real_listings expects.
  const std::vector<std::string> people_tags = {
      "║   PPL_AGE       Age                                                          ║",
      "║   PPL_BRTH      Birth_Date                                                   ║",
      "║   PPL_NAME      L_Name+f_Name                                                ║",
      "║   PPL_AMNT      Amount                                                       ║",
      "║   PPL_ADDR      Address                                                      ║",
  };
  // Only the place of the list file and its index rows are checked here, so no file time is set:
  // the date row is never compared.
  struct Case {
    std::vector<std::string> args;
    const char* list_file;  // relative to the scratch directory
    // Whole framed rows, as index_rows returns them, not bare tag names.
    std::vector<std::string> tags;
  };
  // In the first case the list file keeps the typed lower case, people.STR, and lies beside the
  // table. In the second, /o../out is taken from work/ and so lands in the top of the tree; the
  // periods of "../" do not count as an extension, so "out" still gets .PRN. The /n text "a*"
  // becomes "a*.*" in the same way, searched for in sub.dir.
  const Case cases[] = {
      {{"../sub.dir/people.dbf"}, "sub.dir/people.STR", people_tags},
      // The /n text's file-name part has no period: ".*" is added,
      // and every kind found is NTX.
      {{"../sub.dir/ABERTAS", "/n../sub.dir/a*", "/o../out"},
       "out.PRN",
       {"║   ABERTAS       Abt->codcli + Abt->nrodoc                                    ║",
        "║   ABTDAT        DtoC(Abt->dtaabt)                                            ║"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list_file);
    // Filled in by hand because korvide_in would start the program in the top directory, where
    // "../sub.dir" would point outside the tree. The program is left unset, which runs the built
    // one.
    BinaryRequest request;
    request.args = c.args;
    request.working_dir = dir.path() + "/work";
    request.extra_env = {"TZ=UTC0"};
    const BinaryRun run = run_binary(request);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    // Unlike the test above, no container notice is allowed for: once the table findings are taken
    // out, nothing may be left.
    EXPECT_EQ(testing::without_table_findings(run.err), "");
    ASSERT_TRUE(dir.exists(c.list_file));
    // index_rows begins after the third row of the index heading and stops at the first empty
    // framed row. A listing without an index section gives an empty list and fails against either
    // case.
    EXPECT_EQ(index_rows(dir.read(c.list_file)), c.tags);
  }
}

// The figures of the listings above as the independent reader gives them,
// so that the check can be repeated wherever python3-dbfread is installed.
TEST(RealTableListing, AnIndependentReaderGivesTheSameFigures) {
  // A trial import, run before any table is read. If the module is missing, Python exits with a
  // code other than 0 and the test is reported as skipped, not as passed or failed.
  BinaryRequest probe;
  probe.program = "/usr/bin/python3";
  probe.args = {"-c", "import dbfread"};
  if (run_binary(probe).exit_code != 0) GTEST_SKIP() << "python3-dbfread is not installed";

  // With -c, Python puts the first word after the script into sys.argv[1], which is the table's
  // path. The adjacent literals join into one string and a Python line ends only at "\n", so the
  // print call spread over two of them is one statement. The second figure is worked out from the
  // file length, and the whole-number division drops a lone end-of-file byte: with one, ABERTAS
  // would give (559 - 258) // 50 = 301 // 50 = 6. Names are put in capitals to match the listing.
  const std::string script =
      "import dbfread,os,sys\n"
      "t=dbfread.DBF(sys.argv[1],load=False,ignore_missing_memofile=True)\n"
      "h=t.header\n"
      "print(h.numrecords,(os.path.getsize(sys.argv[1])-h.headerlen)//"
      "h.recordlen,h.headerlen,h.recordlen)\n"
      "for f in t.fields: print(f.name.upper(),f.type,f.length,f.decimal_count)\n";
  // Four of the tables in real_listings. A change to the fields or the summary of one of those has
  // to be made here too.
  const struct {
    const char* table;
    // Exactly what the script prints, down to the last line end. Literals split in mid-line join
    // again, so "WEIGHT N 3 " and "0\n" are one line. Decimals are given as stored for every type:
    // DTAVCM of ABERTAS reads "D 8 2" here, while its row in the listing shows no decimals for a
    // date.
    const char* figures;  // stored count, count from the length, header, record; then the fields
  } kCases[] = {
      {"codebase/examples/DATA/PEOPLE.DBF",
       "2 2 289 64\nF_NAME C 10 0\nL_NAME C 10 0\nADDRESS C 15 0\nAGE N 2 0\nBIRTH_DATE D 8 0\n"
       "MARRIED L 1 0\nAMOUNT N 7 2\nCOMMENT M 10 0\n"},
      {"codebase/CodeBaseServer2020/development/SpeedDemo/VER1/CB6DEMO.DBF",
       "39000 39000 257 28\nLOCATION C 10 0\nLENGTH N 2 0\nWIDTH N 2 0\nHEIGHT N 2 0\nWEIGHT N 3 "
       "0\n"
       "QUANTITY N 2 0\nCOLOUR C 6 0\n"},
      {"codebase/CodeBaseServer2020/development/CBLatest/server/PRIV4.dbf",
       "0 0 321 313\nACCOUNTID C 20 0\nPATH C 250 0\nTABLE C 36 0\nREAD L 1 0\nAPPEND L 1 0\n"
       "DELETE L 1 0\nUPDATE L 1 0\nINDEX L 1 0\nCOMPRESS L 1 0\n"},
      {"cashflow-app/ABERTAS.DBF",
       "6 6 258 50\nCODCLI C 7 0\nNRODOC C 8 0\nNPARCE N 2 0\nDTAABT D 8 0\nVALORAP N 12 2\n"
       "DTAVCM D 8 2\nCODHIS N 4 0\n"},
  };
  // These runs only read, so the tables are opened where they lie in the real-world folder and no
  // scratch copy is made.
  for (const auto& c : kCases) {
    BinaryRequest read;
    read.program = "/usr/bin/python3";
    read.args = {"-c", script, realworld(c.table)};
    const BinaryRun run = run_binary(read);
    // The module is known to load by now, so a failure here concerns this table or its path. It
    // ends the test, and the Python error text is shown.
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // One comparison covers both record counts, the header and record sizes, and every field in
    // order; a field more or fewer fails as well.
    EXPECT_EQ(run.out, c.figures) << c.table;
  }
}

}  // namespace
}  // namespace korvide::testing::integration

// Real tables written by other software: each opens under either driver,
// with the header figures and fields that an independent DBF reader reports
// for it (python3-dbfread, with this program's rules applied: names upper
// case, D 8, L 1, M 10 except in Visual FoxPro tables, and decimals only for
// N and F).
#include <gtest/gtest.h>

#include <filesystem>

#include "support/memory_platform.h"
#include "support/paths.h"
#include "table/names.h"
#include "table/table_fixture.h"

namespace korvide::table {
namespace {

// One table and the figures it must give. The path serves twice: load finds the host file by it,
// and the table is opened under the same path in memory.
struct RealTable {
  const char* path;
  std::uint8_t version;
  std::uint32_t header_length;
  std::uint32_t record_length;
  std::uint32_t records;
  // The field list exactly as describe writes it, so any change to that format means changing
  // every row.
  const char* fields;
  friend void PrintTo(const RealTable& t, std::ostream* os) { *os << t.path; }
};

// A new row can be checked by hand. The first has seven fields: 32 + 7 * 32 is 256, and its header
// of 258 has two bytes more; its widths add up to 49, and the deletion flag makes the record 50.
// Visual FoxPro headers hold a further 263 bytes after the terminator, so two fields give 32 + 64
// + 1 + 263 = 360. A name may occur twice in one table, as POINT_ID does, and both fields are
// expected. Long lists are split into adjacent literals, so the blank at a break must stay.
const RealTable kTables[] = {
    {"cashflow-app/ABERTAS.DBF", 0x03, 258, 50, 6,
     "CODCLI C 7, NRODOC C 8, NPARCE N 2.0, DTAABT D 8, VALORAP N 12.2, DTAVCM D 8, CODHIS N 4.0"},
    {"cashflow-app/BANCO.DBF", 0x03, 226, 78, 9,
     "NCONTA N 10.0, BANCO C 30, AGENC N 5.0, SALINI N 12.2, SALATU N 12.2, DTA D 8"},
    {"cashflow-app/CLIFOR.DBF", 0x03, 418, 201, 18,
     "CODIGO N 6.0, TIPOCF C 1, NOME C 30, RG C 12, CIC C 14, ENDER C 40, CIDADE C 20, ESTADO C 2, "
     "CEP C 10, FONE C 17, DTAINS D 8, OBS C 40"},
    {"cashflow-app/HISTORIC.DBF", 0x03, 130, 36, 16, "CODIGO N 4.0, DESCRI C 30, TIPO C 1"},
    {"cashflow-app/IMPRESS.DBF", 0x03, 161, 72, 3,
     "CODI_IMP N 1.0, NOME_IMP C 10, NORMAL C 30, COMPACTA C 30"},
    {"cashflow-app/MOVIMENT.DBF", 0x03, 194, 41, 17,
     "CODMOV N 6.0, NCONTA N 10.0, CODHIS N 4.0, VALOR N 12.2, DTAMOV D 8"},
    {"cashflow-app/PAGAS.DBF", 0x03, 386, 80, 26,
     "NDUPLI N 8.0, NRODOC C 8, CLIFOR C 7, NPPAGA N 2.0, NPAPAG N 2.0, DTAPAG D 8, VALORPG N "
     "12.2, VALORAP N 12.2, DTAABT D 8, DTAVCM D 8, CODHIS N 4.0"},
    {"codebase/CodeBaseServer2020/development/CBLatest/server/PRIV4.dbf", 0x03, 321, 313, 0,
     "ACCOUNTID C 20, PATH C 250, TABLE C 36, READ L 1, APPEND L 1, DELETE L 1, UPDATE L 1, INDEX "
     "L 1, COMPRESS L 1"},
    {"codebase/CodeBaseServer2020/development/SpeedDemo/CB6DEMO.DBF", 0x03, 257, 28, 1000,
     "LOCATION C 10, LENGTH N 2.0, WIDTH N 2.0, HEIGHT N 2.0, WEIGHT N 3.0, QUANTITY N 2.0, COLOUR "
     "C 6"},
    {"codebase/CodeBaseServer2020/development/SpeedDemo/VER1/CB6DEMO.DBF", 0x03, 257, 28, 39000,
     "LOCATION C 10, LENGTH N 2.0, WIDTH N 2.0, HEIGHT N 2.0, WEIGHT N 3.0, QUANTITY N 2.0, COLOUR "
     "C 6"},
    {"codebase/CodeBaseServer2020/development/cblinux/table1.dbf", 0x30, 584, 88, 8,
     "BIN1 C 20, BIN2 C 10, CHAR1 C 20, CHAR2 C 20, MEMOBIN1 M 4, MEMOBIN2 M 4, MEMO1 M 4, "
     "MEMO2 M 4, _NULLFLAGS 0 1"},
    {"codebase/examples/DATA/CLASSES.DBF", 0x03, 161, 50, 11,
     "CODE C 8, TITLE C 30, TIME C 8, MAX_ATTEND N 3.0"},
    {"codebase/examples/DATA/DATA1.DBF", 0xF5, 289, 64, 2,
     "F_NAME C 10, L_NAME C 10, ADDRESS C 15, AGE N 2.0, BIRTH_DATE D 8, MARRIED L 1, AMOUNT N "
     "7.2, COMMENT M 10"},
    {"codebase/examples/DATA/DBF.DBF", 0x03, 65, 11, 8, "NAME C 10"},
    {"codebase/examples/DATA/EXAMPLE.DBF", 0xF5, 257, 65, 4,
     "F_NAME C 17, L_NAME C 17, GRADE N 5.2, STUDENT_ID N 6.0, BIRTHDT D 8, WILL_PASS L 1, NOTES M "
     "10"},
    {"codebase/examples/DATA/MAILING.DBF", 0x03, 129, 61, 10,
     "FIRSTNAME C 20, LASTNAME C 20, ADDRESS C 20"},
    {"codebase/examples/DATA/PEOPLE.DBF", 0xF5, 289, 64, 2,
     "F_NAME C 10, L_NAME C 10, ADDRESS C 15, AGE N 2.0, BIRTH_DATE D 8, MARRIED L 1, AMOUNT N "
     "7.2, COMMENT M 10"},
    {"codebase/examples/DATA/PERSON2.DBF", 0x03, 161, 49, 6,
     "L_NAME C 20, F_NAME C 10, AGE C 10, STARTDATE D 8"},
    {"codebase/examples/DATA/STUDENT.DBF", 0x03, 161, 41, 18,
     "ID N 8.0, F_NAME C 15, L_NAME C 15, AGE N 2.0"},
    {"codebase/examples/DATA/TEST.DBF", 0x03, 161, 50, 5,
     "COUNTRY C 20, STATE C 5, CITY C 12, POPULATION N 12.0"},
    {"dbd-xbase/t/afox5.dbf", 0x30, 456, 50, 2,
     "ID C 10, PRICE N 11.0, NAME C 20, DESC M 4, MESSAGE M 4"},
    {"dbd-xbase/t/ntx-char.dbf", 0x03, 65, 79, 68, "V1 C 78"},
    {"dbd-xbase/t/rooms.dbf", 0x03, 97, 21, 42, "ROOMNAME C 10, FACILITY C 10"},
    {"dbd-xbase/t/test.dbf", 0x83, 193, 279, 3,
     "ID N 5.0, MSG C 254, NOTE M 10, BOOLEAN L 1, DATES D 8"},
    {"infused-dbf/spec/fixtures/dbase_03.dbf", 0x03, 1025, 590, 14,
     "POINT_ID C 12, TYPE C 20, SHAPE C 20, CIRCULAR_D C 20, NON_CIRCUL C 60, FLOW_PRESE C 20, "
     "CONDITION C 20, COMMENTS C 60, DATE_VISIT D 8, TIME C 10, MAX_PDOP N 5.1, MAX_HDOP N 5.1, "
     "CORR_TYPE C 36, RCVR_TYPE C 36, GPS_DATE D 8, GPS_TIME C 10, UPDATE_STA C 36, FEAT_NAME C "
     "20, DATAFILE C 20, UNFILT_POS N 10.0, FILT_POS N 10.0, DATA_DICTI C 20, GPS_WEEK N 6.0, "
     "GPS_SECOND N 12.3, GPS_HEIGHT N 16.3, VERT_PREC N 16.1, HORZ_PREC N 16.1, STD_DEV N 16.6, "
     "NORTHING N 16.3, EASTING N 16.3, POINT_ID N 9.0"},
    {"infused-dbf/spec/fixtures/dbase_83.dbf", 0x83, 513, 805, 67,
     "ID N 19.0, CATCOUNT N 19.0, AGRPCOUNT N 19.0, PGRPCOUNT N 19.0, ORDER N 19.0, CODE C 50, "
     "NAME C 100, THUMBNAIL C 254, IMAGE C 254, PRICE N 13.2, COST N 13.2, DESC M 10, WEIGHT N "
     "13.2, TAXABLE L 1, ACTIVE L 1"},
    {"infused-dbf/spec/fixtures/dbase_f5.dbf", 0xF5, 1921, 969, 975,
     "NF N 5.0, SEXE C 1, NOM C 20, COG1 C 15, COG2 C 15, TELEFON C 9, RENOM C 15, NFP N 5.0, NFM "
     "N 5.0, ARXN C 10, DATN D 8, LLON C 15, MUNN C 15, COMN C 15, PROV C 15, PAIN C 15, OFIC C "
     "15, ARXB C 10, DATB D 8, LLOB C 15, MUNB C 15, COMB C 15, PAIB C 15, DRIB C 30, INAB C 30, "
     "OFTB C 10, OFNB C 20, AXC1 C 10, DTC1 D 8, LLC1 C 15, NFC1 N 5.0, TCA1 C 10, OTC1 C 10, ONC1 "
     "C 20, AXC2 C 10, DTC2 D 8, LLC2 C 15, NFC2 N 5.0, TCA2 C 10, OTC2 C 10, ONC2 C 20, AXC3 C "
     "10, DTC3 D 8, LLC3 C 15, NFC3 N 5.0, TCA3 C 10, OTC3 C 10, ONC3 C 20, ARXD C 10, DATD D 8, "
     "LLOD C 15, OFTD C 10, OFND C 20, OBS1 C 70, OBS2 C 70, OBS3 C 70, OBS4 C 70, OBSE M 10, GHD "
     "C 15"},
    {"infused-dbf/spec/fixtures/v30db/calls.dbf", 0x30, 488, 283, 16,
     "CALL_ID I 4, CONTACT_ID I 4, CALL_DATE T 8, CALL_TIME T 8, SUBJECT C 254, NOTES M 4"},
    {"infused-dbf/spec/fixtures/v30db/contacts.dbf", 0x30, 1224, 1845, 5,
     "CONTACT_ID I 4, FIRST_NAME C 50, LAST_NAME C 50, DEAR C 50, ADDRESS C 254, CITY C 50, STATE "
     "C 20, POSTALCODE C 20, REGION C 50, COUNTRY C 50, COMPANY_NA C 50, TITLE C 50, WORK_PHONE C "
     "30, WORK_EXTEN C 20, HOME_PHONE C 30, MOBILE_PHO C 30, FAX_NUMBER C 30, EMAIL_NAME C 50, "
     "BIRTHDATE D 8, LAST_MEETI T 8, CONTACT_TY I 4, REFERRED_B C 50, NOTES M 4, MARITAL_ST C 20, "
     "SPOUSE_NAM C 50, SPOUSES_IN C 254, CHILDREN_N C 254, HOME_TOWN C 50, CONTACTS_I C 254"},
    {"infused-dbf/spec/fixtures/v30db/setup.dbf", 0x30, 360, 55, 3, "KEY_NAME C 50, VALUE I 4"},
    {"infused-dbf/spec/fixtures/v30db/types.dbf", 0x30, 360, 55, 2,
     "CONTACT_TY I 4, CONTACT_T2 C 50"},
    {"php-xbase/tests/Resources/cdx/issue115.dbf", 0x30, 616, 123, 9,
     "COD C 4, DENUMIRE C 36, CONT_VAN C 20, TEL C 16, BI_SERIE C 2, BI_NUMAR C 10, BI_POL C 16, "
     "MASINA C 16, BLOCAT N 1.0, _NULLFLAGS 0 1"},
};

// Turns the fields into one line of text to compare with a row of kTables. A row NAME, C, 20, 0
// becomes "NAME C 20", and PRICE, N, 13, 2 becomes "PRICE N 13.2". An empty list gives an empty
// text.
std::string describe(const std::vector<FieldRow>& fields) {
  std::string out;
  for (const FieldRow& f : fields) {
    if (!out.empty()) out += ", ";
    out += f.name + " " + f.type + " " + std::to_string(f.width);
    // N and F show their decimals even when these are 0, as in "AGE N 2.0". For the other types
    // the text has no place for decimals, so a value other than 0 would go unseen without the
    // check in the else branch.
    if (f.type == 'N' || f.type == 'F')
      out += "." + std::to_string(f.decimals);
    else
      EXPECT_EQ(f.decimals, 0) << f.name;
  }
  return out;
}

// The table and, when one lies beside it, its memo file, under the same
// relative path in memory.
// Whether a memo file was found.
bool load(testing::MemoryFileSystem& files, const std::string& relative) {
  bool memo = false;
  // The table is stored under the path that the test later opens, so the path must not be altered
  // between the two.
  files.put(relative, testing::read_host_file(testing::realworld(relative)));
  std::filesystem::path host(testing::realworld(relative));
  // Both sides of the comparison are raised to upper case, because the files come with names in
  // either case and the host file system may tell the cases apart.
  std::string base = upper_ascii(host.stem().string());
  // The directory is searched, not probed for one fixed name, so that a memo file is found
  // whatever the case of its name or extension.
  for (const auto& entry : std::filesystem::directory_iterator(host.parent_path())) {
    std::string name = upper_ascii(entry.path().filename().string());
    // Both extensions are accepted whatever the table's version byte says. The test can then
    // notice a memo file that the reader fails to connect with its table.
    if (name == base + ".FPT" || name == base + ".DBT") {
      // The directory part is joined to the file name with nothing in between, so it has to end in
      // its separator. The memo file keeps the spelling it has on the host.
      std::string dir(directory_part(relative));
      files.put(dir + entry.path().filename().string(),
                testing::read_host_file(entry.path().string()));
      // The search goes on after a match, so a table with both kinds of memo file beside it would
      // get both.
      memo = true;
    }
  }
  return memo;
}

class RealTables : public ::testing::TestWithParam<RealTable> {};

TEST_P(RealTables, OpenUnderEitherDriver) {
  const RealTable& t = GetParam();
  for (const char* driver : {"DBFCDX", "DBFNTX"}) {
    SCOPED_TRACE(driver);
    // Each driver gets a fresh world, so nothing opened or stored under the first can help the
    // second.
    TableWorld w;
    // The files must be in memory before the table is opened.
    const bool memo = load(w.files(), t.path);
    std::optional<int> exit = w.run([&] { w.area.TABLE_OPEN(driver, t.path); });
    // The checks below need an open table, so an exit ends the test here and shows what the
    // console said.
    ASSERT_FALSE(exit) << w.console();
    // Every base name makes an alias ("NTX-CHAR" included).
    EXPECT_EQ(w.console(), "");
    // An alias is the base name in upper case, cut to 10 characters: dbase_83.dbf gives DBASE_83.
    // No name in kTables is long enough for the cut to matter.
    EXPECT_EQ(w.area.TABLE_ALIAS(), upper_ascii(base_name(t.path)).substr(0, 10));
    EXPECT_EQ(w.area.table_detail().value().header.version, t.version);
    // Every memo file that lies beside a real table is one its kind keeps.
    EXPECT_EQ(w.area.MEMO_FILE().empty(), !memo) << w.area.MEMO_FILE();
    EXPECT_EQ(w.area.HEADER_SIZE(), t.header_length);
    EXPECT_EQ(w.area.RECORD_SIZE(), t.record_length);
    EXPECT_EQ(w.area.RECORD_COUNT(), t.records);
    EXPECT_EQ(describe(w.area.FIELD_LIST()), t.fields);
    // Opening a table and asking for its figures must not write to it. The files that load put in
    // place do not count as writes.
    EXPECT_EQ(w.writes(), 0);
  }
}

// GoogleTest allows no slashes, dots or hyphens in a test name, so each becomes an underscore. The
// whole path is kept because CB6DEMO.DBF occurs in two directories. Two paths that differ only in
// such characters would clash.
INSTANTIATE_TEST_SUITE_P(Files, RealTables, ::testing::ValuesIn(kTables), [](const auto& info) {
  std::string name = info.param.path;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
});

}  // namespace
}  // namespace korvide::table

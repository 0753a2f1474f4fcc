// Real index files written by other software: names, creation order,
// stored key texts, FOR conditions and flags as found in their bytes (and
// as an independent reader of the format lists them).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/bytes_file.h"
#include "support/independent_readers.h"
#include "support/paths.h"
#include "table/index_reader.h"

namespace korvide::table {
namespace {

using testing::BytesFile;
using testing::read_host_file;
using testing::realworld;

// Holds the two index readers to whole expected lists. A test loads a host file into a BytesFile,
// passes it to read_compact_index or read_ntx with a base name, stops if the result is not
// readable, and then compares format and orders. The CDX expectations sit in one shared table,
// which also gives the walk over the whole collection a floor for how many files it must have
// compared. That walk turns both readers' results into maps of tab-separated text, so it checks
// contents but not creation order.
struct RealCdx {
  const char* path;
  std::vector<IndexOrder> orders;  // creation order, keys and FOR conditions as stored
};

// Fills the FOR place when a later member has to be set, since the braces are positional: {"ID",
// "student_id", kNoFor, kUnique}.
const std::optional<std::string> kNoFor;
// The text is compared as stored, so its capitals and periods count.
const std::optional<std::string> kNotDeleted = ".NOT.DELETED()";
// Goes in the fourth place of the braces and kDescending in the fifth. Both are plain bools, so
// swapping them still compiles; a descending tag that is not unique must write false in between.
constexpr bool kUnique = true;
constexpr bool kDescending = true;

// A tag whose options byte marks it a candidate key (0x04) or one whose key
// takes NULL (0x02).
IndexOrder candidate(IndexOrder order) {
  // The order arrives by value, so the temporary built by the braces is marked and handed back.
  order.candidate = true;
  return order;
}
IndexOrder nullable(IndexOrder order) {
  // Sets this one flag and leaves the rest as given, so BIN2B keeps its FOR condition.
  order.nullable_key = true;
  return order;
}

const std::vector<RealCdx>& real_cdx_files() {
  // Built on the first call, which comes from a running test, when the namespace constants it
  // copies are already initialised. It lives to the end of the program, so the returned reference
  // stays valid.
  static const std::vector<RealCdx> files = {
      {"codebase/CodeBaseServer2020/development/CBLatest/server/PRIV4.cdx",
       {{"ACCOUNT", "UPPER(ACCOUNTID)", kNotDeleted},
        {"ACCTQPTH", R"(UPPER(TRIM(ACCOUNTID)+','+SUBSTR(TRIM(PATH)+'\'+TRIM(TABLE),1,219)))",
         kNotDeleted},
        {"PATH_TBL", R"(UPPER(SUBSTR(TRIM(PATH)+'\'+TRIM(TABLE),1,220)))", kNotDeleted},
        {"PDELETED", "RECNO()", "DELETED()"},
        {"PRIVILEG", "UPPER(ACCOUNTID) + UPPER( SUBSTR((TRIM(PATH)+'|'+TRIM(TABLE)),1,220))",
         kNotDeleted, kUnique},
        {"TABLE", "UPPER(TABLE)", kNotDeleted}}},
      {"codebase/CodeBaseServer2020/development/SpeedDemo/CHARTAGS.CDX",
       {{"LOCTAG", "LOCATION"}, {"COLTAG", "COLOUR"}}},
      {"codebase/CodeBaseServer2020/development/SpeedDemo/NUMTAGS.CDX",
       {{"LENTAG", "LENGTH"},
        {"WIDTAG", "WIDTH"},
        {"HEITAG", "HEIGHT"},
        {"WEITAG", "WEIGHT"},
        {"QUATAG", "QUANTITY"}}},
      {"codebase/CodeBaseServer2020/development/SpeedDemo/VER1/CB6DEMO.CDX",
       {{"LOCTAG", "LOCATION"},
        {"LENTAG", "LENGTH"},
        {"WIDTAG", "WIDTH"},
        {"HEITAG", "HEIGHT"},
        {"WEITAG", "WEIGHT"},
        {"QUATAG", "QUANTITY"},
        {"COLTAG", "COLOUR"}}},
      {"codebase/CodeBaseServer2020/development/cblinux/table1.CDX",
       {{"BIN1A", "bin1"},
        {"BIN1B", "bin1", kNotDeleted},
        nullable({"BIN2A", "bin2"}),
        nullable({"BIN2B", "bin2", kNotDeleted}),
        {"CHAR1A", "char1"},
        {"CHAR1B", "char1", kNotDeleted},
        nullable({"CHAR2A", "char2"}),
        nullable({"CHAR2B", "char2", kNotDeleted}),
        {"BIN1C", "Table1.bin1"},
        {"BIN1D", "Table1.bin1", kNotDeleted},
        nullable({"BIN2C", "Table1.bin2"}),
        nullable({"BIN2D", "Table1.bin2", kNotDeleted}),
        {"CHAR1C", "Table1.char1"},
        {"CHAR1D", "Table1.char1", kNotDeleted},
        nullable({"CHAR2C", "Table1.char2"}),
        nullable({"CHAR2D", "Table1.char2", kNotDeleted})}},
      {"codebase/examples/DATA/CLASSES.CDX",
       {{"CODE_TAG", std::string("CODE") + std::string(56, ' ')}}},
      {"codebase/examples/DATA/DATA1.CDX",
       {{"ADDR_TAG", "ADDRESS"},
        {"AGE_TAG", "AGE"},
        {"AMNT_TAG", "AMOUNT"},
        {"DATE_TAG", "BIRTH_DATE"},
        {"NAME_TAG", "F_NAME + L_NAME"}}},
      {"codebase/examples/DATA/DBF.CDX", {{"DBF_NAME", "name", kNotDeleted}}},
      {"codebase/examples/DATA/EXAMPLE.CDX",
       {{"CLASS_LIST", "grade", kNoFor, false, kDescending},
        {"ID", "student_id", kNoFor, kUnique},
        {"NAME", "l_name+f_name", kNoFor, kUnique},
        {"NOTDELETED", "l_name+f_name", kNotDeleted}}},
      {"codebase/examples/DATA/MAILING.CDX",
       {{"LASTNAME", std::string("LASTNAME") + std::string(52, ' ')}}},
      {"codebase/examples/DATA/NAME.CDX",
       {{"T_NAME", "FIELD_NAME", "FIELD_NAME > 'A'"},
        {"NAME_TWO", "VALUE", kNoFor, kUnique, kDescending}}},
      {"codebase/examples/DATA/PEOPLE.CDX",
       {{"PPL_AGE", "age"},
        {"PPL_BRTH", "birth_date"},
        {"PPL_NAME", "l_name+f_name"},
        {"PPL_AMNT", "amount"},
        {"PPL_ADDR", "address"}}},
      {"codebase/examples/DATA/PERSON2.CDX",
       {{"NAME_TAG", "l_name+f_name"}, {"AGE_TAG", "age"}, {"DATE_TAG", "startdate"}}},
      {"codebase/examples/DATA/STUDENT.CDX",
       {{"STU_AGE", "age"}, {"STU_ID", "id", kNoFor, kUnique}, {"STU_NAME", "l_name+f_name"}}},
      {"codebase/examples/DATA/TEST.CDX",
       {{"NAME", "L_NAME+F_NAME", kNoFor, kUnique},
        {"CLASS_LI", "Grade", kNoFor, false, kDescending}}},
      {"dbd-xbase/t/rooms.cdx",
       {{"ROOMNAME", "roomname"},
        {"FACILITY", "facility"},
        {"AUDIO", "roomname", R"(TRIM(UPPER(facility))=="AUDIO")"},
        {"MAIN", "roomname", R"(TRIM(UPPER(facility))=="MAIN")"},
        {"FILM", "roomname", R"(TRIM(UPPER(facility))=="FILM")"}}},
      {"infused-dbf/spec/fixtures/v30db/calls.CDX",
       {candidate({"CALL_ID", "call_id"}), {"CONTACT_ID", "contact_id"}}},
      {"infused-dbf/spec/fixtures/v30db/contacts.CDX",
       {candidate({"CONTACT_ID", "contact_id"}), {"TYPE_ID", "contact_type_id"}}},
      {"infused-dbf/spec/fixtures/v30db/setup.CDX", {candidate({"KEY_NAME", "key_name"})}},
      {"infused-dbf/spec/fixtures/v30db/types.CDX", {candidate({"TYPE_ID", "contact_type_id"})}},
      {"php-xbase/tests/Resources/cdx/issue115.cdx",
       {{"DENUMIRE", "denumire"}, candidate({"COD", "cod", kNotDeleted})}},
  };
  return files;
}

TEST(RealIndexFiles, EveryCompoundCdxListsItsTagsInCreationOrder) {
  for (const RealCdx& real : real_cdx_files()) {
    // One test covers the whole table, so the path must be attached to each failure message.
    SCOPED_TRACE(real.path);
    BytesFile file(read_host_file(realworld(real.path)));
    // A compound file takes its order names from its tags. Should the base name passed here turn
    // up in the result, the comparison of orders below would fail.
    IndexReadResult result = read_compact_index(file, "IGNORED");
    // An unreadable file ends the test here, leaving the later entries unchecked; the EXPECT lines
    // below let the loop go on.
    ASSERT_TRUE(result.readable()) << result.problem;
    EXPECT_EQ(result.format, index_format("CDX"));
    // Vectors compare element by element, so position counts: CHARTAGS.CDX must give LOCTAG before
    // COLTAG, and a list sorted by name would fail.
    EXPECT_EQ(result.orders, real.orders);
    EXPECT_EQ(file.writes(), 0u);
  }
}

// About 900 KB of key pages behind seven tags, of which the reader should
// see only the directory root and the seven tag headers.
TEST(RealIndexFiles, LargeCdxIsReadWithoutItsKeyPages) {
  BytesFile file(read_host_file(
      realworld("codebase/CodeBaseServer2020/development/SpeedDemo/VER1/CB6DEMO.CDX")));
  ASSERT_TRUE(read_compact_index(file, "CB6DEMO").readable());
  // The allowance is 1024 + 512 + 7168 = 8704 bytes, less than one per cent of the file. The
  // factor 7 is this file's tag count, so another test file needs its own.
  EXPECT_LE(file.bytes_read(), 1024u + 512u + 7u * 1024u);
  // Gives the bound above its meaning: in a small file it would hold even if the key pages were
  // read.
  EXPECT_GT(file.size(), 900000u);
}

// A single compact index under a .CDX name: one order named after the file.
TEST(RealIndexFiles, Student2CdxIsASingleCompactIndex) {
  BytesFile file(read_host_file(realworld("codebase/examples/DATA/STUDENT2.CDX")));
  // The base name goes in as lower case and has to come back in capitals as the order's name.
  IndexReadResult result = read_compact_index(file, "student2");
  ASSERT_TRUE(result.readable()) << result.problem;
  // The format follows the contents, so a .CDX name still gives IDX here.
  EXPECT_EQ(result.format, index_format("IDX"));
  EXPECT_EQ(result.orders, (std::vector<IndexOrder>{{"STUDENT2", "L_NAME"}}));
}

TEST(RealIndexFiles, EveryNtxGivesItsStoredKeyAndTheBaseName) {
  // The base passed in and the name expected are separate columns because the reader raises the
  // base: "ntx-char" must give "NTX-CHAR". Keys are expected with their stored case, as in
  // dtoc(abt->dtaabt).
  struct RealNtx {
    const char* path;
    const char* base;
    const char* key;
    const char* name;
  };
  const RealNtx files[] = {
      {"cashflow-app/ABERTAS.NTX", "ABERTAS", "ABT->CODCLI + ABT->NRODOC", "ABERTAS"},
      {"cashflow-app/ABTDAT.NTX", "ABTDAT", "dtoc(abt->dtaabt)", "ABTDAT"},
      {"cashflow-app/BANCONT.NTX", "BANCONT", "BAN->BANCO", "BANCONT"},
      {"cashflow-app/BANNRO.NTX", "BANNRO", "str(BAN->NCONTA,10,0)", "BANNRO"},
      {"cashflow-app/CLICOD.NTX", "CLICOD", "str(cli->CODIGO,6,0) + cli->tipocf", "CLICOD"},
      {"cashflow-app/CLINOM.NTX", "CLINOM", "CLI->NOME", "CLINOM"},
      {"cashflow-app/CODHIS.NTX", "CODHIS", "str(HIS->CODIGO,4,0)", "CODHIS"},
      {"cashflow-app/DESHIS.NTX", "DESHIS", "HIS->DESCRI", "DESHIS"},
      {"cashflow-app/IMPCOD.NTX", "IMPCOD", "str(imp->codi_imp,1,0)", "IMPCOD"},
      {"cashflow-app/IMPNOM.NTX", "IMPNOM", "imp->nome_imp", "IMPNOM"},
      {"cashflow-app/MOVCOD.NTX", "MOVCOD", "str(mov->CODmov,6,0)", "MOVCOD"},
      {"cashflow-app/MOVDTA.NTX", "MOVDTA", "dtoc(MOV->dtamov)", "MOVDTA"},
      {"cashflow-app/PAGAS.NTX", "PAGAS", "str(PAG->NDUPLI,8,0)", "PAGAS"},
      {"cashflow-app/PGDTA.NTX", "PGDTA", "dtoc(pag->dtapag)", "PGDTA"},
      {"dbd-xbase/t/ntx-char.ntx", "ntx-char", "ntx_char->v1", "NTX-CHAR"},
  };
  for (const RealNtx& real : files) {
    SCOPED_TRACE(real.path);
    BytesFile file(read_host_file(realworld(real.path)));
    IndexReadResult result = read_ntx(file, real.base);
    ASSERT_TRUE(result.readable()) << result.problem;
    EXPECT_EQ(result.format, index_format("NTX"));
    EXPECT_EQ(result.orders, (std::vector<IndexOrder>{{real.name, real.key}}));
  }
}

// Neither reader takes the other's files: each is another format.
TEST(RealIndexFiles, ReadersRefuseEachOthersFiles) {
  BytesFile ntx(read_host_file(realworld("cashflow-app/ABERTAS.NTX")));
  // The status is checked exactly, so a reader that gave up for some other reason would fail here.
  EXPECT_EQ(read_compact_index(ntx, "ABERTAS").status, IndexReadStatus::NotThisFormat);
  BytesFile cdx(read_host_file(realworld("dbd-xbase/t/rooms.cdx")));
  EXPECT_EQ(read_ntx(cdx, "ROOMS").status, IndexReadStatus::NotThisFormat);
}

// Every CDX and NTX file in the collection, read here and by Debian's
// XBase::Index (libdbd-xbase-perl): the same tags with the same key, FOR
// condition, unique and descending flags. That reader lists a compound
// file's tags by name, keeps no FOR condition or descending flag for NTX
// files and changes their keys, and takes a single compact index for a
// compound one, so single indexes are left to the byte-level table above.
TEST(RealIndexFiles, AnIndependentReaderGivesTheSameTagsAndFlags) {
  // The skip returns from the test, so without that library nothing below runs.
  if (!testing::xbase_index_installed()) GTEST_SKIP() << "libdbd-xbase-perl is not installed";

  std::size_t compared = 0;
  // Directory order is unspecified, so nothing in the loop may depend on which file comes first.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(realworld(""))) {
    std::string extension = entry.path().extension().string();
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool ntx = extension == ".NTX";
    if (!entry.is_regular_file() || (!ntx && extension != ".CDX")) continue;
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    BytesFile file(read_host_file(path));
    // "T" is a filler: the comparison drops an NTX order's name, and compound files name their own
    // tags.
    const IndexReadResult ours = ntx ? read_ntx(file, "T") : read_compact_index(file, "T");
    ASSERT_TRUE(ours.readable()) << ours.problem;
    // Comes after the readability check, so a single index must still read without error, but it
    // is not counted as compared.
    if (!ntx && ours.format != index_format("CDX")) continue;

    const std::map<std::string, std::string> theirs = testing::xbase_index_tags(path);
    std::map<std::string, std::string> mine;
    // The map sorts by tag name, so creation order is lost here; a repeated name would keep its
    // last entry.
    for (const IndexOrder& o : ours.orders) {
      // Joins key, FOR condition, unique and descending with tabs, the form xbase_index_tags must
      // also use. ID of EXAMPLE.CDX becomes "student_id", two tabs, "1", a tab and "0". An NTX
      // order leaves name, key and FOR condition empty, so its two flags are what gets compared.
      mine[ntx ? "" : o.name] = (ntx ? "\t" : o.key + "\t" + o.for_expression.value_or("")) + "\t" +
                                (o.unique ? "1" : "0") + "\t" + (o.descending ? "1" : "0");
    }
    EXPECT_EQ(mine, theirs);
    ++compared;
  }
  // Keeps the test from passing when the walk finds nothing. NTX files count too, so this is a
  // floor and not an exact number.
  EXPECT_GE(compared, real_cdx_files().size());
}

}  // namespace
}  // namespace korvide::table

// The table layer on the POSIX file system: files held exclusively by a
// second process, and real tables opened in place with their index files.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/posix_file_system.h"
#include "support/dbf_builder.h"
#include "support/lock_holder.h"
#include "support/ntx_builder.h"
#include "support/paths.h"
#include "support/temp_dir.h"
#include "table/table_fixture.h"

namespace korvide::table {
namespace {

using ExclusiveHolder = testing::ExclusiveLockHolder;

// A whole program's state over the real file system, with console, input and printer kept in
// memory so that a test can read back what was printed. The order of the members matters: they are
// built from top to bottom, and platform, report and area are each made from members above them.
struct PosixWorld {
  std::unique_ptr<platform::FileSystem> files = platform::make_posix_file_system();
  testing::MemoryConsole console;
  testing::ScriptedInput input;
  testing::MemorySink printer;
  platform::Platform platform{*files, console, input, printer};
  failure::FailureReport report{platform};
  WorkArea area{*files, report};
  RunState state;

  // Both run-state fields are set on each call, so a call without a spec clears one left by an
  // earlier call. OPENFILE takes its names from the state and reports success through its result.
  bool open(const std::string& table, std::optional<std::string> spec = std::nullopt) {
    state.CDBFFILE = table;
    state.CINDXSPEC = std::move(spec);
    return OPENFILE(state, area, *files, report);
  }
  std::vector<Listed> orders() { return listed(area); }
};

using testing::TempDir;

// Each record takes 11 bytes, one for the deletion mark and ten for NAME. The append test below
// relies on that width.
testing::DbfBuilder table() { return testing::DbfBuilder().field("NAME", 'C', 10).records(3); }

TEST(PosixTable, TableHeldExclusivelyByAnotherProcess) {
  TempDir dir;
  table().write(dir / "cust.dbf");
  dir.write("CUST.NTX", testing::NtxBuilder().key("name").build());
  ExclusiveHolder holder(dir / "cust.dbf");
  // Without the lock the open could succeed, and the expectations below would say nothing about
  // sharing.
  ASSERT_TRUE(holder.holding());

  PosixWorld w;
  // The refusal is checked at two levels: first on the work area, which must report no record
  // size, then through OPENFILE, which must return false and print nothing.
  w.area.TABLE_OPEN("DBFCDX", dir / "CUST");
  EXPECT_TRUE(w.area.OPEN_FAILED());
  EXPECT_EQ(w.area.RECORD_SIZE(), 0u);
  EXPECT_FALSE(w.open(dir / "CUST"));
  EXPECT_EQ(w.console.bytes, "");
}

TEST(PosixTable, IndexHeldExclusivelyByAnotherProcess) {
  TempDir dir;
  table().write(dir / "CUST.DBF");
  dir.write("A.NTX", testing::NtxBuilder().key("a").build());
  dir.write("B.NTX", testing::NtxBuilder().key("b").build());
  dir.write("C.NTX", testing::NtxBuilder().key("c").build());
  // The middle index is the one held, so finding C in the list shows that the open goes on past a
  // refused file instead of stopping there.
  ExclusiveHolder holder(dir / "B.NTX");
  ASSERT_TRUE(holder.holding());

  PosixWorld w;
  EXPECT_TRUE(w.open(dir / "CUST", dir / "*.NTX"));
  EXPECT_EQ(w.console.bytes, "");
  EXPECT_EQ(w.orders(), (std::vector<Listed>{{"A", "a"}, {"C", "c"}}));
}

TEST(PosixTable, SharedOpenLeavesTheFilesUnchanged) {
  TempDir dir;
  std::string bytes = table().bytes();
  dir.write("CUST.DBF", bytes);
  {
    // The inner scope closes the table before the bytes are compared, so a write made on closing
    // would show up too.
    PosixWorld w;
    EXPECT_TRUE(w.open(dir / "CUST"));
    EXPECT_EQ(w.area.RECORD_COUNT(), 3u);
    // Records appended by another program while the table is open count.
    FILE* f = std::fopen((dir / "CUST.DBF").c_str(), "ab");
    ASSERT_TRUE(f);
    // Two blank records of 11 bytes make 22 spaces, and a space as deletion mark means not
    // deleted. The header is not touched, so the count can only go from 3 to 5 by following the
    // file's size.
    std::fputs(std::string(11 * 2, ' ').c_str(), f);
    std::fclose(f);
    EXPECT_EQ(w.area.RECORD_COUNT(), 5u);
  }
  EXPECT_EQ(testing::read_host_file(dir / "CUST.DBF"), bytes + std::string(22, ' '));
}

TEST(PosixTable, TableInADirectoryDeeperThanSixtyFourCharacters) {
  TempDir top;
  // This part alone is 72 characters (28 + 1 + 16 + 1 + 26), so the path passes 64 wherever the
  // temporary directory lies.
  const std::string deep =
      "a-directory-name-long-enough/to-take-the-path/past-sixty-four-characters";
  const std::string dir = top / deep;
  top.write(deep + "/BYNAME.NTX", testing::NtxBuilder().key("name").build());
  top.write(deep + "/CUST.NTX", testing::NtxBuilder().key("upper(name)").build());
  table().write(dir + "/CUST.DBF");
  ASSERT_GT(dir.size(), 64u);

  PosixWorld w;
  EXPECT_TRUE(w.open(dir + "/CUST", dir + "/*.NTX"));
  EXPECT_EQ(w.console.bytes, "");
  EXPECT_EQ(w.orders(), (std::vector<Listed>{{"BYNAME", "name"}, {"CUST", "upper(name)"}}));
  // Listing one exact path gives one entry, whose name comes without the directory.
  auto entries = DIR_LIST(*w.files, dir + "/CUST.DBF");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "CUST.DBF");
}

// One table to open and the orders it must list, compared in sequence as well as in content.
struct RealOpen {
  const char* table;                // relative to the real-world folder
  std::optional<std::string> spec;  // relative to it too
  std::vector<Listed> orders;
  // GoogleTest finds this by argument lookup and prints the table name in its messages.
  friend void PrintTo(const RealOpen& c, std::ostream* os) { *os << c.table; }
};

class RealOpens : public ::testing::TestWithParam<RealOpen> {};

TEST_P(RealOpens, InPlaceWithTheirIndexes) {
  const RealOpen& c = GetParam();
  PosixWorld w;
  std::optional<std::string> spec;
  // An absent spec has to stay absent, since it asks for a different open than a path does.
  if (c.spec) spec = testing::realworld(*c.spec);
  EXPECT_TRUE(w.open(testing::realworld(c.table), spec));
  EXPECT_EQ(w.console.bytes, "");
  EXPECT_FALSE(w.area.FIELD_LIST().empty());
  EXPECT_EQ(w.orders(), c.orders);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RealOpens,
    ::testing::Values(
        // Under NTX the stored keys are listed as they are.
        RealOpen{"cashflow-app/ABERTAS",
                 "cashflow-app/*.NTX",
                 {{"ABERTAS", "ABT->CODCLI + ABT->NRODOC"},
                  {"ABTDAT", "dtoc(abt->dtaabt)"},
                  {"BANCONT", "BAN->BANCO"},
                  {"BANNRO", "str(BAN->NCONTA,10,0)"},
                  {"CLICOD", "str(cli->CODIGO,6,0) + cli->tipocf"},
                  {"CLINOM", "CLI->NOME"},
                  {"CODHIS", "str(HIS->CODIGO,4,0)"},
                  {"DESHIS", "HIS->DESCRI"},
                  {"IMPCOD", "str(imp->codi_imp,1,0)"},
                  {"IMPNOM", "imp->nome_imp"},
                  {"MOVCOD", "str(mov->CODmov,6,0)"},
                  {"MOVDTA", "dtoc(MOV->dtamov)"},
                  {"PAGAS", "str(PAG->NDUPLI,8,0)"},
                  {"PGDTA", "dtoc(pag->dtapag)"}}},
        RealOpen{"cashflow-app/PAGAS", std::nullopt, {{"PAGAS", "str(PAG->NDUPLI,8,0)"}}},
        RealOpen{"dbd-xbase/t/ntx-char", std::nullopt, {{"NTX-CHAR", "ntx_char->v1"}}},
        // A table with a memo file and its structural index, tags in
        // creation order, keys normalised.
        RealOpen{"codebase/examples/DATA/PEOPLE",
                 std::nullopt,
                 {{"PPL_AGE", "AGE"},
                  {"PPL_BRTH", "BIRTH_DATE"},
                  {"PPL_NAME", "L_NAME+F_NAME"},
                  {"PPL_AMNT", "AMOUNT"},
                  {"PPL_ADDR", "ADDRESS"}}},
        // The structural index, then a single compact index under a CDX name.
        RealOpen{"codebase/examples/DATA/STUDENT",
                 "codebase/examples/DATA/STUDENT*.CDX",
                 {{"STU_AGE", "AGE"},
                  {"STU_ID", "ID"},
                  {"STU_NAME", "L_NAME+F_NAME"},
                  {"STUDENT2", "L_NAME"}}},
        RealOpen{"codebase/examples/DATA/CLASSES", std::nullopt, {{"CODE_TAG", "CODE "}}},
        // Lower-case file names on disk.
        RealOpen{"dbd-xbase/t/rooms",
                 std::nullopt,
                 {{"ROOMNAME", "ROOMNAME"},
                  {"FACILITY", "FACILITY"},
                  {"AUDIO", "ROOMNAME"},
                  {"MAIN", "ROOMNAME"},
                  {"FILM", "ROOMNAME"}}}),
    [](const auto& info) {
      // GoogleTest wants unique test names of letters, digits and underscores, so
      // cashflow-app/ABERTAS becomes cashflow_app_ABERTAS. Two cases for the same table would
      // clash.
      std::string name = info.param.table;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

}  // namespace
}  // namespace korvide::table

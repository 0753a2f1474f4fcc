// The plan of a table's files: what OPENFILE opens and what the list-file
// guard keeps from being written over are one list, made by one function.
#include "table/table_files.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/cdx_builder.h"
#include "support/dbf_builder.h"
#include "support/idx_builder.h"
#include "support/memory_platform.h"
#include "support/ntx_builder.h"
#include "table/openfile.h"

namespace korvide::table {
namespace {

using testing::CdxBuilder;
using testing::DbfBuilder;
using testing::IdxBuilder;
using testing::NtxBuilder;

// Every plan's names against the files its open really opens, in a world
// whose files are all there: a name the plan leaves out would be a file the
// guard does not protect, one it adds a file the open never reads.
TEST(TableFiles, TheNamesAreTheFilesTheOpenOpens) {
  const std::string plain = DbfBuilder().field("F", 'C', 1).bytes();
  const std::string with_memo = DbfBuilder().version(0xF5).field("M", 'M', 10).bytes();
  const std::string memo = DbfBuilder().version(0xF5).memo_bytes();
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string table;
    std::optional<std::string> spec;
    std::string driver;
    std::vector<std::string> names;
  } cases[] = {
      {"structural CDX and MDX first, the other CDX files after them, the memo; no IDX",
       {{"CUST.DBF", with_memo},
        {"CUST.FPT", memo},
        {"CUST.CDX", CdxBuilder().tag("A", "A").build()},
        {"OTHER.CDX", CdxBuilder().tag("B", "B").build()},
        {"ALSO.IDX", IdxBuilder().key("C").build()}},
       "CUST",
       "*",
       "DBFCDX",
       {"CUST.DBF", "CUST.FPT", "CUST.CDX", "CUST.MDX", "OTHER.CDX"}},
      {"single indexes: the structural index is still looked for",
       {{"CUST.DBF", plain},
        {"B.IDX", IdxBuilder().key("B").build()},
        {"A.IDX", IdxBuilder().key("A").build()}},
       "CUST",
       "*.IDX",
       "DBFCDX",
       {"CUST.DBF", "CUST.CDX", "CUST.MDX", "A.IDX", "B.IDX"}},
      {"NTX files take the other driver, which has no structural index",
       {{"data/CUST.DBF", plain}, {"data/CUST.NTX", NtxBuilder().key("K").build()}},
       "data/CUST",
       std::nullopt,
       "DBFNTX",
       {"data/CUST.DBF", "data/CUST.NTX"}},
      {"no index files: the first kind's driver",
       {{"sales.2024.DBF", plain}},
       "sales.2024",
       std::nullopt,
       "DBFCDX",
       {"sales.2024.DBF", "sales.2024.CDX", "sales.2024.MDX"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::MemoryPlatform mp;
    for (const auto& [name, bytes] : c.files) mp.files.put(name, bytes);
    RunState state;
    state.CDBFFILE = c.table;
    state.CINDXSPEC = c.spec;
    TableFiles plan = plan_table_files(state, mp.files);
    read_header_files(plan, mp.files);
    EXPECT_EQ(plan.driver, c.driver);
    EXPECT_EQ(plan.names(), c.names);

    // The open reads exactly those that are there.
    state.CDBFFILE = c.table;
    state.CINDXSPEC = c.spec;
    failure::FailureReport report{mp.platform()};
    WorkArea area{mp.calls, report};
    const std::size_t before = mp.calls.events().size();
    ASSERT_TRUE(OPENFILE(state, area, mp.calls, report));
    const std::vector<testing::FileEvent> events = mp.calls.events();
    std::vector<std::string> opened;
    for (std::size_t i = before; i < events.size(); ++i) {
      const testing::FileEvent& e = events[i];
      if (e.kind == testing::FileEvent::Kind::OpenShared && e.dos_error == 0 &&
          std::find(opened.begin(), opened.end(), e.name) == opened.end())
        opened.push_back(e.name);
    }
    std::vector<std::string> there;
    for (const std::string& name : c.names)
      if (mp.files.exists(name)) there.push_back(name);
    std::sort(opened.begin(), opened.end());
    std::sort(there.begin(), there.end());
    EXPECT_EQ(opened, there);
  }
}

// A memo file is the plan's only when the header calls for one, and a table
// that cannot be read has none.
TEST(TableFiles, TheMemoFileIsTheOneTheHeaderCallsFor) {
  testing::MemoryPlatform mp;
  mp.files.put("A.DBF", DbfBuilder().version(0x83).field("M", 'M', 10).bytes());
  mp.files.put("B.DBF", DbfBuilder().version(0x30).field("F", 'C', 1).bytes());
  mp.files.put("C.DBF", "short");
  for (const auto& [table, memo] : std::vector<std::pair<std::string, std::string>>{
           {"A", "A.DBT"}, {"B", ""}, {"C", ""}, {"MISSING", ""}}) {
    SCOPED_TRACE(table);
    RunState state;
    state.CDBFFILE = table;
    TableFiles plan = plan_table_files(state, mp.files);
    read_header_files(plan, mp.files);
    EXPECT_EQ(plan.memo, memo);
  }
}

}  // namespace
}  // namespace korvide::table

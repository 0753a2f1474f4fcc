// Opening a table with the index files a search finds, on the in-memory
// platform with built tables and indexes: the structural CDX and further
// CDX files, IDX files after the structural CDX, each file attached once
// in name order, and a damaged file among them put to the user and left
// out, with the search going on past it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/byte_fields.h"
#include "support/cdx_builder.h"
#include "support/dbf_builder.h"
#include "support/idx_builder.h"
#include "support/ntx_builder.h"
#include "table/names.h"
#include "table/table_fixture.h"

namespace korvide::table {
namespace {

using testing::CdxBuilder;
using testing::CdxFile;
using testing::DbfBuilder;
using testing::IdxBuilder;
using testing::NtxBuilder;

struct SearchWorld : TableWorld {
  RunState state;

  // OPENFILE's result, or the exit code when the failure report ended the run.
  std::optional<int> open(const std::string& table, std::optional<std::string> spec,
                          bool* result = nullptr) {
    state.CDBFFILE = table;
    state.CINDXSPEC = std::move(spec);
    return run([&] {
      const bool opened = OPENFILE(state, area, files(), report);
      if (result) *result = opened;
    });
  }
  // Opens of a file, under whatever name and letter case it was asked for.
  int opens_of_file(const std::string& file) const {
    int n = 0;
    for (const auto& e : mp.calls.events())
      if (e.kind == testing::FileEvent::Kind::OpenShared && upper_ascii(file_part(e.name)) == file)
        ++n;
    return n;
  }
};

std::string customers() {
  return DbfBuilder().field("NAME", 'C', 20).field("CITY", 'C', 15).records(3).bytes();
}

// Each file's tags are created in an order other than their name order.
std::string cust_cdx() {
  return CdxBuilder().tag("NAME", "upper(name)").tag("CITY", "city").build();
}
std::string arch_cdx() {
  return CdxBuilder().tag("SINCE", "dtos(since)").tag("OLDNAME", "name").build();
}
std::string zip_cdx() { return CdxBuilder().tag("ZIP", "zip").tag("AREA", "left(zip,2)").build(); }

const std::vector<Listed> kCustTags = {{"NAME", "UPPER(NAME)"}, {"CITY", "CITY"}};
const std::vector<Listed> kArchTags = {{"SINCE", "DTOS(SINCE)"}, {"OLDNAME", "NAME"}};
const std::vector<Listed> kZipTags = {{"ZIP", "ZIP"}, {"AREA", "LEFT(ZIP,2)"}};

std::vector<Listed> joined(std::initializer_list<std::vector<Listed>> parts) {
  std::vector<Listed> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(IndexSearch, StructuralCdxThenFurtherCdxFilesEachOnceInNameOrder) {
  struct Case {
    const char* what;
    std::string table;
    std::string spec;
    std::string dir;  // where the files lie
  };
  const Case cases[] = {
      {"/n *.CDX", "CUST", "*.CDX", ""},
      {"/n *.* also finds the table, its memo, IDX and NTX files", "CUST", "*.*", ""},
      {"the table and the search in a directory: the structural CDX passes under its full name",
       "DATA\\CUST", "DATA\\*.CDX", "DATA/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SearchWorld w;
    w.files().put(c.dir + "CUST.DBF", customers());
    w.files().put(c.dir + "ZIP.CDX", zip_cdx());
    w.files().put(c.dir + "CUST.CDX", cust_cdx());
    w.files().put(c.dir + "ARCH.CDX", arch_cdx());
    w.files().put(c.dir + "AAA.IDX", IdxBuilder().key("aaa").build());
    w.files().put(c.dir + "AAA.NTX", NtxBuilder().key("aaa").build());
    bool opened = false;
    EXPECT_EQ(w.open(c.table, c.spec, &opened), std::nullopt);
    EXPECT_TRUE(opened);
    EXPECT_EQ(w.console(), "");
    EXPECT_EQ(listed(w.area), joined({kCustTags, kArchTags, kZipTags}));
    for (const char* file : {"CUST.CDX", "ARCH.CDX", "ZIP.CDX"})
      EXPECT_EQ(w.opens_of_file(file), 1) << file;
    EXPECT_EQ(w.opens_of_file("AAA.IDX"), 0);
    EXPECT_EQ(w.opens_of_file("AAA.NTX"), 0);
    EXPECT_EQ(w.writes(), 0);
  }
}

TEST(IndexSearch, IdxFilesFollowTheStructuralCdx) {
  SearchWorld w;
  w.files().put("CUST.DBF", customers());
  w.files().put("CUST.CDX", cust_cdx());
  w.files().put("BYZIP.IDX", IdxBuilder().key("zip").build());
  w.files().put("BYCITY.IDX", IdxBuilder().key("upper(city)").for_expr("!deleted()").build());
  w.files().put("CUST.IDX", IdxBuilder().key("name+city").build());
  w.files().put("CUST.NTX", NtxBuilder().key("name").build());
  bool opened = false;
  EXPECT_EQ(w.open("CUST", "*.IDX", &opened), std::nullopt);
  EXPECT_TRUE(opened);
  EXPECT_EQ(w.console(), "");
  EXPECT_EQ(
      listed(w.area),
      joined({kCustTags, {{"BYCITY", "UPPER(CITY)"}, {"BYZIP", "ZIP"}, {"CUST", "NAME+CITY"}}}));
  for (const char* file : {"CUST.CDX", "BYCITY.IDX", "BYZIP.IDX", "CUST.IDX"})
    EXPECT_EQ(w.opens_of_file(file), 1) << file;
  EXPECT_EQ(w.opens_of_file("CUST.NTX"), 0);
}

// Ways a built file is damaged; each leaves it opening but unreadable.
struct Damage {
  const char* what;
  std::function<std::string()> bytes;
};

// Three tags over two directory leaves under an interior root, so that the
// leaves have a sibling chain to break.
CdxFile two_leaf_directory() {
  return CdxBuilder()
      .tag("ZIP", "zip")
      .tag("AREA", "area")
      .tag("CODE", "code")
      .directory_shape({2, 0})
      .build_file();
}

const Damage kDamagedCdx[] = {
    {"cut inside the tag directory", [] { return arch_cdx().substr(0, 700); }},
    {"neither compound nor compact",
     [] {
       std::string b = arch_cdx();
       testing::put_u8(b, 14, 0x00);
       return b;
     }},
    {"a directory leaf chained back to the one before",
     [] {
       CdxFile f = two_leaf_directory();
       EXPECT_EQ(f.directory.levels.at(0).size(), 2u);
       testing::put_u32le(f.bytes, f.directory.levels[0][1] + 8, f.directory.levels[0][0]);
       return f.bytes;
     }},
    {"a key count larger than the directory leaf can hold",
     [] {
       CdxFile f = CdxBuilder().tag("SINCE", "since").build_file();
       testing::put_u16le(f.bytes, f.directory.root + 2, 0xFFFF);
       return f.bytes;
     }},
    {"not an index at all", [] { return std::string(3000, 'x'); }},
};

const Damage kDamagedIdx[] = {
    {"cut inside its header", [] { return IdxBuilder().key("zip").build().substr(0, 600); }},
    {"an older non-compact layout", [] { return IdxBuilder().key("zip").options(0x00).build(); }},
    {"a key expression without its NUL",
     [] {
       std::string b = IdxBuilder().key("zip").build();
       b.replace(512, 512, std::string(512, 'Z'));
       return b;
     }},
    {"empty", [] { return std::string(); }},
};

const std::string kCdxQuestion =
    report_text("Error DBFCDX/1012  Corruption detected: ARCH.CDX", std::nullopt, "Quit, Default");
const std::string kIdxQuestion = report_text("Error DBFCDX/1012  Corruption detected: BYCITY.IDX",
                                             std::nullopt, "Quit, Default");

void put_cdx_search(SearchWorld& w, const std::string& arch) {
  w.files().put("CUST.DBF", customers());
  w.files().put("CUST.CDX", cust_cdx());
  w.files().put("ARCH.CDX", arch);
  w.files().put("ZIP.CDX", zip_cdx());
}

void put_idx_search(SearchWorld& w, const std::string& bycity) {
  w.files().put("CUST.DBF", customers());
  w.files().put("CUST.CDX", cust_cdx());
  w.files().put("BYCITY.IDX", bycity);
  w.files().put("BYZIP.IDX", IdxBuilder().key("zip").build());
}

TEST(IndexSearch, DamagedFileDefaultLeavesItOutAndTheSearchGoesOn) {
  for (const Damage& d : kDamagedCdx) {
    SCOPED_TRACE(std::string("CDX: ") + d.what);
    SearchWorld w;
    put_cdx_search(w, d.bytes());
    w.answer({"R", "d"});  // Retry is not among the choices: asked again
    bool opened = false;
    EXPECT_EQ(w.open("CUST", "*.CDX", &opened), std::nullopt);
    EXPECT_TRUE(opened);
    EXPECT_EQ(w.console(), kCdxQuestion + "\r\nQuit, Default? ");
    EXPECT_EQ(listed(w.area), joined({kCustTags, kZipTags}));
    EXPECT_EQ(w.opens_of_file("ARCH.CDX"), 1);
  }
  for (const Damage& d : kDamagedIdx) {
    SCOPED_TRACE(std::string("IDX: ") + d.what);
    SearchWorld w;
    put_idx_search(w, d.bytes());
    w.answer({"D"});
    EXPECT_EQ(w.open("CUST", "*.IDX"), std::nullopt);
    // The name is tried as given, then with .CDX in place of .IDX only
    // when the first open fails: the damaged file is reported under its own name.
    EXPECT_EQ(w.console(), kIdxQuestion);
    EXPECT_EQ(listed(w.area), joined({kCustTags, {{"BYZIP", "ZIP"}}}));
    EXPECT_EQ(w.opens_of_file("BYCITY.CDX"), 0);
  }
}

TEST(IndexSearch, DamagedFileQuitEndsTheRunThere) {
  struct Case {
    const char* what;
    std::function<void(SearchWorld&)> put;
    const char* spec;
    std::string question;
    const char* next;  // the file after the damaged one, never opened
  };
  const Case cases[] = {
      {"a further CDX file", [](SearchWorld& w) { put_cdx_search(w, kDamagedCdx[0].bytes()); },
       "*.CDX", kCdxQuestion, "ZIP.CDX"},
      {"an IDX file", [](SearchWorld& w) { put_idx_search(w, kDamagedIdx[0].bytes()); }, "*.IDX",
       kIdxQuestion, "BYZIP.IDX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SearchWorld w;
    c.put(w);
    w.answer({"q"});
    EXPECT_EQ(w.open("CUST", c.spec), 1);
    const std::string& text = w.console();
    ASSERT_EQ(text.rfind(c.question, 0), 0u) << text;
    const std::size_t add = text.find("\r\nCalled from ORDER_ADD(");
    const std::size_t open = text.find("\r\nCalled from OPENFILE(");
    ASSERT_NE(add, std::string::npos) << text;
    ASSERT_NE(open, std::string::npos) << text;
    EXPECT_LT(add, open);
    EXPECT_EQ(w.opens_of_file(c.next), 0);
  }
}

// A damaged structural CDX is met twice: when the open attaches it, and
// again when the search attaches the table's own CDX by name. It is asked
// about once; Default leaves it out for good, and it is named among the
// index problems; the other files are still attached.
TEST(IndexSearch, DamagedStructuralCdxIsAskedAboutOnce) {
  SearchWorld w;
  w.files().put("CUST.DBF", customers());
  w.files().put("CUST.CDX", kDamagedCdx[0].bytes());
  w.files().put("ZIP.CDX", zip_cdx());
  w.answer({"D", "D"});
  bool opened = false;
  EXPECT_EQ(w.open("CUST", "*.CDX", &opened), std::nullopt);
  EXPECT_TRUE(opened);
  const std::string question = report_text("Error DBFCDX/1012  Corruption detected: CUST.CDX",
                                           std::nullopt, "Quit, Default");
  EXPECT_EQ(w.console(), question);
  ASSERT_EQ(w.area.index_problems().size(), 1u);
  EXPECT_EQ(w.area.index_problems()[0].file, "CUST.CDX");
  EXPECT_FALSE(w.area.index_problems()[0].reason.empty());
  EXPECT_EQ(listed(w.area), kZipTags);
  EXPECT_EQ(w.area.TABLE_ALIAS(), "CUST");
}

}  // namespace
}  // namespace korvide::table

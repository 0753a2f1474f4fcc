/*
 * Builds the seed inputs for one named fuzz target. seeds_for picks the source: the file-format
 * targets get fixtures put together by the builders, followed by real files with a matching
 * extension, while the container, schema-script and whole-run targets have lists of their own.
 * Real files are read from disk once and shared through real_files(); each use trims a copy and
 * leaves the shared bytes alone. The whole-run seeds pack a table, an index and a scenario into
 * one encoded input, and take some of their tables from built_tables() by position, so the order
 * of that list matters.
 */
#include "fuzz/seeds.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "fuzz/run_input.h"
#include "fuzz/targets.h"
#include "support/bytes_file.h"
#include "support/cdx_builder.h"
#include "support/dbf_builder.h"
#include "support/idx_builder.h"
#include "support/mdx_builder.h"
#include "support/ndx_builder.h"
#include "support/ntx_builder.h"
#include "support/paths.h"
#include "table/dbf_header.h"
#include "table/index_reader.h"

namespace korvide::fuzz {
namespace {

namespace fs = std::filesystem;
using testing::CdxBuilder;
using testing::DbfBuilder;
using testing::IdxBuilder;
using testing::MdxBuilder;
using testing::MdxTag;
using testing::NdxBuilder;
using testing::NtxBuilder;

// Real files larger than this are cut before they become seeds, and left
// out when they cannot be cut, so that the fuzzer's inputs stay small and
// fast (the readers' paths through them are covered by the smaller files).
constexpr std::size_t kSeedLimit = 64 * 1024;
// Counts records, not bytes: trimmed_table multiplies it by the record length found in each
// table's own header.
constexpr std::size_t kRecordsKept = 4;

// Makes n values that are distinct but not in sorted order. Since 7919 % 1000 is 919, which shares
// no factor with 1000, numbers repeat only after 1000 values: values(3, "N") gives N0, N919 and
// N838.
std::vector<std::string> values(std::size_t n, std::string_view stem) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(std::string(stem) + std::to_string(i * 7919 % 1000));
  return out;
}

// --- fixtures built in code ---------------------------------------------

std::vector<Seed> built_tables() {
  // The 75 fields run through the types C, N, D, L and M in turn, 15 of each. Only the C fields
  // are 300 wide, the others 9, and only the N fields have decimals.
  DbfBuilder many;
  for (int i = 0; i < 75; ++i)
    many.field("FIELD_" + std::to_string(i), "CNDLM"[i % 5], i % 5 == 0 ? 300 : 9,
               i % 5 == 1 ? 2 : 0);
  // run_seeds() reads this list by position: [1] must stay the 0x83 memo table, [2] the 0xF5 one,
  // and the last entry the 75-field table. Add new fixtures between those, not before or after
  // them. In "cut_descriptor" two fields need 32 + 2 * 32 + 1 = 97 header bytes, so a length of 70
  // ends 6 bytes into the second descriptor.
  return {
      {"plain", DbfBuilder()
                    .field("NAME", 'C', 20)
                    .field("AMOUNT", 'N', 10, 2)
                    .field("BORN", 'D', 8)
                    .field("ACTIVE", 'L', 1)
                    .records(3)
                    .bytes()},
      {"memo_dbt",
       DbfBuilder().version(0x83).field("NOTES", 'M', 10).field("ID", 'N', 6).records(1).bytes()},
      {"memo_fpt", DbfBuilder()
                       .version(0xF5)
                       .field("NOTES", 'M', 10)
                       .field("RATE", 'F', 12, 4)
                       .records(2)
                       .bytes()},
      {"visual_06", DbfBuilder().version(0x06).field("code", 'C', 5).bytes()},
      {"foxbase_02", DbfBuilder().version(0x02).field("A", 'C', 3).records(1).bytes()},
      {"foxbase_fb", DbfBuilder().version(0xFB).field("A", 'N', 4).records(1).bytes()},
      {"dbase4_memo_8b",
       DbfBuilder().version(0x8B).field("NOTES", 'M', 10).field("RAW", 'B', 10).records(1).bytes()},
      {"dbase4_sql_43", DbfBuilder().version(0x43).field("A", 'C', 3).bytes()},
      {"dbase4_sys_63", DbfBuilder().version(0x63).field("A", 'C', 3).bytes()},
      {"dbase4_sql_memo_cb", DbfBuilder().version(0xCB).field("NOTES", 'M', 10).bytes()},
      {"foxpro2_f6",
       DbfBuilder().version(0xF6).field("PIC", 'P', 10).field("OLE", 'G', 10).bytes()},
      // Visual FoxPro with the memo flag, then without, then with varchar.
      {"visual_30_memo", DbfBuilder()
                             .version(0x30)
                             .table_flags(0x03)
                             .field("ID", 'I', 4)
                             .field("AMOUNT", 'Y', 8)
                             .field("RATIO", 'B', 8)
                             .field("STAMP", 'T', 8)
                             .field("NOTES", 'M', 4)
                             .field("_NullFlags", '0', 1)
                             .header_length(32 + 6 * 32 + 1 + 263)
                             .records(2)
                             .bytes()},
      {"visual_31", DbfBuilder().version(0x31).table_flags(0x01).field("ID", 'I', 4).bytes()},
      {"visual_32", DbfBuilder()
                        .version(0x32)
                        .field("NAME", 'V', 40)
                        .field("RAW", 'Q', 20)
                        .field("BLOB", 'W', 4)
                        .field("_NullFlags", '0', 1)
                        .records(1)
                        .bytes()},
      {"wide_char", DbfBuilder().field("TEXT", 'C', 1000).records(1).bytes()},
      {"padded_header", DbfBuilder().field("A", 'C', 1).header_length(300, ' ').records(2).bytes()},
      {"cut_descriptor",
       DbfBuilder().field("A", 'C', 1).field("B", 'C', 2).header_length(70).bytes()},
      {"no_fields", DbfBuilder().records(0).bytes()},
      {"two_columns", many.records(1).bytes()},
  };
}

std::vector<Seed> built_cdx() {
  // Forty tags, TAG0 to TAG39, each with a key of its own, against at most seven in the other
  // fixtures below.
  CdxBuilder many;
  for (int i = 0; i < 40; ++i) many.tag("TAG" + std::to_string(i), "FIELD" + std::to_string(i));
  return {
      {"one_tag", CdxBuilder().tag("NAME", "UPPER(NAME)").values(values(20, "N")).build()},
      {"three_tags", CdxBuilder()
                         .tag("NAME", "NAME")
                         .tag("CITY", "CITY+ZIP", "!DELETED()")
                         .tag("AMOUNT", "STR(AMOUNT,10,2)")
                         .build()},
      {"unique_descending",
       CdxBuilder().tag({"ID", "ID", "", values(5, "I"), 10, true, true}).build()},
      {"deep_directory", CdxBuilder()
                             .tag("A", "A")
                             .tag("B", "B")
                             .tag("C", "C")
                             .tag("D", "D")
                             .tag("E", "E")
                             .tag("F", "F")
                             .tag("G", "G")
                             .directory_shape({2, 2})
                             .build()},
      {"many_tags", many.build()},
      {"options_e8", CdxBuilder().tag("ONLY", "ONLY", "ONLY > 'A'").options(0xE8).build()},
  };
}

std::vector<Seed> built_idx() {
  return {
      {"single", IdxBuilder().key("UPPER(LASTNAME)").values(values(30, "L")).build()},
      {"for_unique",
       IdxBuilder().key("CODE").for_expr("CODE <> ' '").unique().values(values(4, "C")).build()},
      {"descending_deep",
       IdxBuilder().key("ZIP").descending().values(values(60, "Z"), 12).shape({3, 3}).build()},
      {"empty", IdxBuilder().key("X").build()},
      {"non_compact", IdxBuilder().key("OLD").options(0x00).build()},
  };
}

std::vector<Seed> built_ntx() {
  // Names need to be unique only within one target. "plain" is also the name of a table fixture,
  // but seeds_for never puts two built lists together.
  return {
      {"plain", NtxBuilder().key("NAME").values(values(10, "N")).build()},
      {"tag_name", NtxBuilder().key("CUST->CODE + CUST->NAME").tag_name("BYCODE").unique().build()},
      {"tag_name_11", NtxBuilder().key("str(ID,6,0)").tag_name("ELEVENCHARS").key_size(6).build()},
      {"old_signature", NtxBuilder().signature(3).key("DATE").build()},
  };
}

std::vector<Seed> built_ndx() {
  return {
      {"character", NdxBuilder().key("upper(name)").values(values(20, "N")).build()},
      {"numeric_unique", NdxBuilder().key("amount ").key_type(1).unique_byte(0x40).build()},
      {"long_key", NdxBuilder().key("teacherID+classId").key_length(100).node_pages(3).build()},
      {"leftovers", NdxBuilder().key("v1 ").leftover("h    pack").build()},
  };
}

std::vector<Seed> built_mdx() {
  // In "no_tags" substr keeps at most the first 544 bytes; a shorter build would pass through
  // whole, without an error.
  return {
      {"one_tag", MdxBuilder().tag("ID_TAG", "ID", ".NOT. DELETED()").build()},
      {"flags_and_types", MdxBuilder()
                              .tag({"NAME", "UPPER(NAME)", "", true})
                              .tag({"BORN", "BORN", "", false, true, 'D', 8})
                              .tag({"ACCT", "VAL(ACCT)", "ACCT > 0", true, true, 'N', 12, 3})
                              .build()},
      {"small_blocks", MdxBuilder().block_pages(1).tag("A", "A").tag("B", "B").build()},
      {"large_blocks", MdxBuilder().block_pages(4).tag("A", "A", "A > 1").build()},
      {"no_tags", MdxBuilder().build().substr(0, 544)},
  };
}

// --- real files ------------------------------------------------------------

struct RealFile {
  // Stays under the real-world directory; seed_name needs that to make it relative.
  fs::path path;
  // The whole file, untrimmed, because the table and index trimmers each cut in their own way and
  // do so when a seed is made.
  std::string bytes;
};

// Gives the extension with its dot, or an empty string if there is none. Only A to Z are changed,
// whatever the locale, so "X.DBF" and "x.dbf" both give ".dbf".
std::string lower_extension(const fs::path& path) {
  std::string ext = path.extension().string();
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext;
}

// Every table and index under the real-world directory, in path order.
const std::vector<RealFile>& real_files() {
  // The lambda runs on the first call only. The vector is const and lives until the process ends,
  // so run_seeds() can keep pointers to its elements.
  static const std::vector<RealFile> files = [] {
    std::vector<RealFile> found;
    const fs::path root = testing::realworld("");
    std::error_code error;
    // A missing directory gives an empty list instead of an exception, so a checkout without the
    // real files still gets the fixtures built in code.
    if (!fs::is_directory(root, error)) return found;
    for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
      if (!entry.is_regular_file()) continue;
      const std::string ext = lower_extension(entry.path());
      if (ext == ".dbf" || ext == ".cdx" || ext == ".idx" || ext == ".ntx" || ext == ".ndx" ||
          ext == ".mdx") {
        found.push_back({entry.path(), testing::read_host_file(entry.path().string())});
      }
    }
    // Directory iteration has no specified order. Sorting makes the seeds come out in the same
    // order on each run, and it also settles which table wins in run_seeds() when two share a
    // stem.
    std::sort(found.begin(), found.end(),
              [](const RealFile& a, const RealFile& b) { return a.path < b.path; });
    return found;
  }();
  return files;
}

// Flattens the path below the real-world directory into a single file name: "a/b.dbf" becomes
// "real_a_b.dbf". The extension stays, so a table and its index get different names.
std::string seed_name(const fs::path& path) {
  std::string name = fs::relative(path, testing::realworld("")).string();
  std::replace(name.begin(), name.end(), '/', '_');
  return "real_" + name;
}

// A table keeps its header and a few records.
std::string trimmed_table(const std::string& bytes) {
  // Views the string's bytes without copying them; the span is good only while the argument lives.
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::span<const std::uint8_t> file(data, bytes.size());
  const table::TableKind* kind = table::recognise_kind(file, file.size());
  const auto header = kind ? table::parse_dbf_header(file, *kind) : std::nullopt;
  // With an unknown kind or an unreadable header there is no record length to cut by, so the bytes
  // come back whole. real_of() then drops them if they exceed the limit.
  if (!header) return bytes;
  // The extra byte leaves room for the end-of-file mark when the table has exactly four records.
  // With a header of 97 bytes and records of 21, it keeps 97 + 4 * 21 + 1 = 182 bytes. The header
  // itself is not rewritten, so it may state more records than are left.
  const std::size_t keep =
      std::size_t{header->header_length} + kRecordsKept * header->record_length + 1;
  return bytes.substr(0, std::min(bytes.size(), keep));
}

// Decides whether a cut is acceptable in trimmed_index: status, format and the full list of orders
// must all agree. A difference in another part of the result would not stop a cut.
bool same_read(const table::IndexReadResult& a, const table::IndexReadResult& b) {
  return a.status == b.status && a.format == b.format && a.orders == b.orders;
}

// A large index is cut to the shortest 512-byte multiple that the reader
// reads exactly as the whole file (it never looks at key pages).
std::string trimmed_index(const std::string& bytes) {
  if (bytes.size() <= kSeedLimit) return bytes;
  testing::BytesFile whole(bytes);
  // The cuts below are read under the same name "T", because a single index's order is named after
  // its file and another name would make equal reads differ.
  const table::IndexReadResult full = table::read_compact_index(whole, "T");
  // Both bounds count 512-byte blocks, with the last partial block rounded up: 100000 bytes give
  // high = 196.
  std::size_t low = 1, high = (bytes.size() + 511) / 512;
  // Binary search in which a cut of high blocks always reads like the whole file; at the start it
  // is the whole file. A matching mid may itself be the answer, so high moves to mid, while a
  // failing one is passed over with mid + 1. This relies on a longer cut still matching once a
  // shorter one does.
  while (low < high) {
    const std::size_t mid = (low + high) / 2;
    testing::BytesFile cut(bytes.substr(0, mid * 512));
    if (same_read(table::read_compact_index(cut, "T"), full))
      high = mid;
    else
      low = mid + 1;
  }
  // substr stops at the end of the data, so a high that still counts the partial last block
  // returns the original bytes without padding. The result can still be over kSeedLimit, which is
  // why callers test the size again.
  return bytes.substr(0, high * 512);
}

// Tests bit 0x40 of the byte at offset 14: 0xE8 has it set, 0x00 does not. The size test comes
// first so that a file of 14 bytes or fewer is never indexed past its end and counts as not
// compound.
bool compound(const std::string& bytes) { return bytes.size() > 14 && (bytes[14] & 0x40); }

std::vector<Seed> real_of(std::string_view target) {
  std::vector<Seed> out;
  for (const RealFile& f : real_files()) {
    const std::string ext = lower_extension(f.path);
    // A .cdx file goes to "cdx" or "idx" by its content, never to both. An .idx file with the
    // compound bit set goes to neither, and a target name not listed here takes nothing.
    const bool take = target == "dbf_header" ? ext == ".dbf"
                      : target == "cdx"      ? ext == ".cdx" && compound(f.bytes)
                      : target == "idx" ? (ext == ".idx" || ext == ".cdx") && !compound(f.bytes)
                      : target == "ntx" ? ext == ".ntx"
                      : target == "ndx" ? ext == ".ndx"
                      : target == "mdx" ? ext == ".mdx"
                                        : false;
    if (!take) continue;
    std::string bytes = ext == ".dbf" ? trimmed_table(f.bytes) : trimmed_index(f.bytes);
    // Tested after trimming, so a large file still becomes a seed if its trimmed form fits.
    if (bytes.size() > kSeedLimit) continue;
    out.push_back({seed_name(f.path), std::move(bytes)});
  }
  return out;
}

// --- whole runs ------------------------------------------------------------

std::string run_seed(IndexKind kind, std::string table, std::string index, bool memo = false,
                     bool old_listing = false, std::optional<std::uint16_t> limit = {},
                     std::string answers = {}, unsigned held = 0) {
  // held is a bit mask: 1 holds the index, 2 the table and 4 the memo, so 5 would hold the index
  // and the memo. The defaults describe a run with nothing held, no memo, no write limit and no
  // prepared answers.
  RunInput in;
  in.index_held = held & 1;
  in.table_held = held & 2;
  in.memo_held = held & 4;
  in.index_kind = kind;
  in.memo = memo;
  in.old_listing = old_listing;
  in.write_limit = limit;
  in.answers = std::move(answers);
  in.table = std::move(table);
  in.index = std::move(index);
  return in.encode();
}

std::vector<Seed> run_seeds() {
  const std::string table = DbfBuilder()
                                .field("NAME", 'C', 20)
                                .field("CITY", 'C', 15)
                                .field("AMOUNT", 'N', 9, 2)
                                .records(3)
                                .bytes();
  const std::string cdx =
      CdxBuilder().tag("NAME", "UPPER(NAME)").tag("CITY", "city+name", "!deleted()").build();
  const std::string idx = IdxBuilder().key("UPPER(NAME)").build();
  const std::string ntx = NtxBuilder().key("CUST->NAME").build();
  // Kept as a named vector because the entries below index into it; see the fixed positions in
  // built_tables().
  const std::vector<Seed> tables = built_tables();
  DbfBuilder sixty, two_fifty;
  for (int i = 0; i < 60; ++i) sixty.field("F" + std::to_string(i), 'N', 5, 1);
  for (int i = 0; i < 250; ++i) two_fifty.field("FIELD" + std::to_string(i), "CNDLM"[i % 5], 8);
  CdxBuilder twenty;
  // Keys such as "F5+F0" use only F0 to F19, all of which are among the 60 fields of the table
  // this index is paired with.
  for (int i = 0; i < 20; ++i) twenty.tag("T" + std::to_string(i), "F" + std::to_string(i) + "+F0");
  std::vector<Seed> out = {
      // Fields over three pages, then the index section below the last.
      {"continued_pages", run_seed(IndexKind::StructuralCdx, two_fifty.records(1).bytes(), cdx)},
      // Two columns of 30 rows leave no room for 20 orders: an index page.
      {"index_page", run_seed(IndexKind::StructuralCdx, sixty.records(2).bytes(), twenty.build())},
      {"held_index", run_seed(IndexKind::Ntx, table, ntx, false, false, {}, {}, 1)},
      {"held_table", run_seed(IndexKind::StructuralCdx, table, cdx, false, true, {}, {}, 2)},
      {"held_memo",
       run_seed(IndexKind::StructuralCdx, tables[2].bytes, cdx, true, false, {}, "D", 4)},
      {"structural_cdx", run_seed(IndexKind::StructuralCdx, table, cdx)},
      {"other_cdx", run_seed(IndexKind::OtherCdx, table, cdx, false, true)},
      {"idx", run_seed(IndexKind::Idx, table, idx)},
      {"ntx", run_seed(IndexKind::Ntx, table, ntx)},
      {"memo_table", run_seed(IndexKind::StructuralCdx, tables[2].bytes, cdx, true)},
      {"memo_refused", run_seed(IndexKind::Ntx, tables[1].bytes, ntx, false, false, {}, "RD")},
      {"memo_refused_go_on",
       run_seed(IndexKind::Ntx, tables[1].bytes, ntx, false, false, {}, "DD")},
      // No memo file at all: listed with a notice.
      {"memo_missing", run_seed(IndexKind::Ntx, tables[1].bytes, ntx, false, false, {}, {}, 4)},
      {"damaged_table", run_seed(IndexKind::StructuralCdx,
                                 DbfBuilder().version(0x05).field("A", 'C', 1).bytes(), cdx)},
      {"visual_table_memo", run_seed(IndexKind::StructuralCdx,
                                     DbfBuilder()
                                         .version(0x30)
                                         .table_flags(0x02)
                                         .field("ID", 'I', 4)
                                         .field("RATIO", 'B', 8)
                                         .field("NOTES", 'M', 4)
                                         .records(2)
                                         .bytes(),
                                     cdx, true)},
      {"visual_memo_refused",
       run_seed(IndexKind::Ntx,
                DbfBuilder().version(0x31).table_flags(0x02).field("ID", 'I', 4).bytes(), ntx,
                false, false, {}, "D")},
      {"damaged_index_default",
       run_seed(IndexKind::Idx, table, std::string(1024, 'x'), false, false, {}, "D")},
      {"disk_full_quit", run_seed(IndexKind::StructuralCdx, table, cdx, false, false, 1000, "Q")},
      // Full before a short output (a JSON document) is done.
      {"disk_full_quit_early",
       run_seed(IndexKind::StructuralCdx, table, cdx, false, false, 200, "Q")},
      {"disk_full_retry",
       run_seed(IndexKind::Ntx, tables.back().bytes, ntx, false, true, 3000, "R")},
  };
  // Real tables with the real index files of the same name beside them.
  std::map<std::string, const RealFile*> by_stem;
  // This pass must finish before the next one starts: in path order "a.cdx" comes ahead of
  // "a.dbf", so a single pass would miss the table.
  for (const RealFile& f : real_files()) {
    // The folder is part of the key, so an index matches only a table in its own directory. Lower
    // case lets CUST.DBF pair with cust.cdx.
    std::string stem = (f.path.parent_path() / f.path.stem()).string();
    for (char& c : stem) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // If two tables fold to the same stem, the later one in path order replaces the earlier.
    if (lower_extension(f.path) == ".dbf") by_stem[stem] = &f;
  }
  for (const RealFile& f : real_files()) {
    const std::string ext = lower_extension(f.path);
    // Tables are only looked up here, and .ndx and .mdx have no kind in the choice below; without
    // this test they would fall through to StructuralCdx.
    if (ext == ".dbf" || ext == ".ndx" || ext == ".mdx") continue;
    std::string stem = (f.path.parent_path() / f.path.stem()).string();
    for (char& c : stem) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const auto table_file = by_stem.find(stem);
    if (table_file == by_stem.end()) continue;
    const IndexKind kind = ext == ".ntx"   ? IndexKind::Ntx
                           : ext == ".idx" ? IndexKind::Idx
                                           : IndexKind::StructuralCdx;
    std::string index = trimmed_index(f.bytes);
    if (index.size() > kSeedLimit) continue;
    // Named after the index, not the table, so that a .cdx and an .ntx beside the same table give
    // two seeds with different names. Each of these runs has its memo flag set.
    out.push_back({seed_name(f.path), run_seed(kind, trimmed_table(table_file->second->bytes),
                                               std::move(index), true)});
  }
  return out;
}

// Calls make once and renames its seeds in place, so "plain" becomes "built_plain" and cannot
// clash with the "real_" names that seeds_for appends.
template <typename Make>
std::vector<Seed> prefixed(const char* prefix, Make make) {
  std::vector<Seed> out = make();
  for (Seed& seed : out) seed.name = prefix + seed.name;
  return out;
}

}  // namespace

// The two real containers, for each table they list and for one they do
// not, and each cut short inside its memo.
std::vector<Seed> container_seeds() {
  struct Container {
    const char* folder;
    const char* base;
    // Must not be empty: the first name is also used for the seed with the cut memo.
    std::vector<std::string> tables;
  };
  const Container containers[] = {
      {"infused-dbf/spec/fixtures/foxprodb/",
       "FOXPRO-DB-TEST",
       {"types.dbf", "setup.dbf", "contacts.dbf", "calls.dbf", "none.dbf"}},
      {"go-dbase/examples/test_data/database/",
       "EXPENSES",
       {"employees.dbf", "expense categories.dbf", "none.dbf"}},
  };
  std::vector<Seed> out;
  for (const Container& c : containers) {
    const std::string at = testing::realworld(std::string(c.folder) + c.base);
    std::error_code error;
    // Both halves are needed; if either is missing, the container adds no seeds at all and the
    // loop goes on to the next.
    if (!fs::exists(at + ".DBC", error) || !fs::exists(at + ".DCT", error)) continue;
    const std::string dbc = testing::read_host_file(at + ".DBC");
    const std::string dct = testing::read_host_file(at + ".DCT");
    for (const std::string& table : c.tables) {
      std::string name = std::string("real_") + c.base + "_" + table;
      // Only the seed's name loses its spaces. The encoded input keeps "expense categories.dbf" as
      // it is, since that is the name to be looked up.
      std::replace(name.begin(), name.end(), ' ', '_');
      out.push_back({name, encode_container_input(table, dbc, dct)});
    }
    // The .DBC stays whole while the .DCT loses its second half. With both containers present the
    // function gives 5 + 1 and 3 + 1, so 10 seeds.
    out.push_back({std::string("real_") + c.base + "_memo_cut",
                   encode_container_input(c.tables.front(), dbc, dct.substr(0, dct.size() / 2))});
  }
  return out;
}

// Keys and FOR conditions of every form the translation knows, and of
// forms it refuses; key and condition joined by a NUL.
std::vector<Seed> sql_seeds() {
  const auto with_for = [](const std::string& key, const std::string& condition) {
    // The NUL is added as a char; as the literal "\0" it would be an empty C string and add
    // nothing, and the condition would run into the key.
    return key + '\0' + condition;
  };
  // The second member is a std::string because a plain C string would end at the NUL and lose the
  // condition. The field names suit the fixed table in sql_target.cc, which has a binary RAW, a
  // field named A"B and the alias FZ.
  const std::pair<const char*, std::string> keys[] = {
      {"field", "NAME"},
      {"chain", "CITY+STR(AGE,6,2)+DTOS(BORN)"},
      {"upper", "UPPER(NAME)+lower(CITY)"},
      {"substr", "LEFT(NAME,4)+SUBS(CITY,2,3)"},
      {"alias", "FZ->NAME"},
      {"other_table", "CUST->NAME"},
      {"function", "TRIM(NAME)+PADR(CITY,5)"},
      {"partial", with_for("NAME", "AGE > 30 .AND. ACTIVE .AND. .NOT.DELETED()")},
      {"partial_or", with_for("AGE", "CITY == 'O''x' .OR. !ACTIVE")},
      {"hostile_for", with_for("NAME", "NAME == \"'; DROP TABLE x; --\"")},
      {"hostile_key", "'; DROP TABLE x; --\nNAME"},
      {"quoted_field", "A\"B"},
      {"binary", "UPPER(RAW)"},
  };
  std::vector<Seed> out;
  for (const auto& [name, bytes] : keys) out.push_back({std::string("key_") + name, bytes});
  return out;
}

std::vector<Seed> seeds_for(std::string_view target) {
  std::vector<Seed> out;
  // These two lists are complete already and return at once, as do the whole-run seeds further
  // down, which add their own real files. Only the six file-format targets reach the merge at the
  // end.
  if (target == "dbc") return container_seeds();
  if (target == "sql") return sql_seeds();
  if (target == "dbf_header")
    out = prefixed("built_", built_tables);
  else if (target == "cdx")
    out = prefixed("built_", built_cdx);
  else if (target == "idx")
    out = prefixed("built_", built_idx);
  else if (target == "ntx")
    out = prefixed("built_", built_ntx);
  else if (target == "ndx")
    out = prefixed("built_", built_ndx);
  else if (target == "mdx")
    out = prefixed("built_", built_mdx);
  else if (target == "run" || target == "run_json")
    return run_seeds();
  else
    return {};
  // real_of compares the same target names, so a new format target needs a branch both here and
  // there; without one there it would get no real files.
  std::vector<Seed> real = real_of(target);
  out.insert(out.end(), real.begin(), real.end());
  return out;
}

}  // namespace korvide::fuzz

// Compound and compact single indexes built in code: order numbering,
// names and stored keys, directories of any depth, and proof that a tag's
// key pages are never read.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>

#include "support/bytes_file.h"
#include "support/cdx_builder.h"
#include "support/idx_builder.h"
#include "table/index_reader.h"

namespace korvide::table {
namespace {

using testing::BytesFile;
using testing::CdxBuilder;
using testing::CdxFile;
using testing::CdxTag;
using testing::CompactTreeShape;
using testing::IdxBuilder;

IndexReadResult read_cdx(const std::string& bytes, std::string_view base = "TABLE") {
  BytesFile file(bytes);
  return read_compact_index(file, base);
}

// Ten letters that share little with their neighbours in name order, so
// that the directory leaves fill as they would with real names.
std::string tag_name(std::size_t i) {
  std::uint32_t v = static_cast<std::uint32_t>(i) * 2654435761u + 12345u;
  std::string name;
  for (int c = 0; c < 9; ++c) {
    v = v * 1103515245u + 12345u;
    name.push_back(static_cast<char>('A' + (v >> 16) % 26));
  }
  return name + static_cast<char>('0' + i % 10);
}

TEST(CompoundIndex, OrdersFollowCreationNotNames) {
  const std::string cdx =
      CdxBuilder().tag("NAME", "UPPER(NAME)").tag("CITY", "CITY").tag("ZIP", "ZIP").build();
  IndexReadResult result = read_cdx(cdx);
  ASSERT_TRUE(result.readable()) << result.problem;
  EXPECT_EQ(result.format, index_format("CDX"));
  EXPECT_EQ(result.orders,
            (std::vector<IndexOrder>{{"NAME", "UPPER(NAME)"}, {"CITY", "CITY"}, {"ZIP", "ZIP"}}));
}

// Names and keys come back byte for byte (names without their padding; the
// driver raises their letters, not the reader), and the FOR expression that
// follows a key in the pool comes apart.
TEST(CompoundIndex, NamesAndKeysComeBackAsStored) {
  const std::string cdx =
      CdxBuilder()
          .tag("byname", "upper(cust.name)  +  city", "!DELETED()")
          .tag(std::string("Zip\0\0\0", 6), "ZIP   ")  // NUL padding after the name
          .tag("TEN_CHARSX", "Table1.bin1")
          .build();
  IndexReadResult result = read_cdx(cdx);
  ASSERT_TRUE(result.readable()) << result.problem;
  EXPECT_EQ(result.orders,
            (std::vector<IndexOrder>{{"byname", "upper(cust.name)  +  city", "!DELETED()"},
                                     {"Zip", "ZIP   "},
                                     {"TEN_CHARSX", "Table1.bin1"}}));
}

TEST(CompoundIndex, NoTagsIsAnEmptyOrderList) {
  IndexReadResult result = read_cdx(CdxBuilder().build());
  ASSERT_TRUE(result.readable()) << result.problem;
  EXPECT_EQ(result.format, index_format("CDX"));
  EXPECT_TRUE(result.orders.empty());
}

// Tags are created in reverse name order, so a reader that lists the
// directory as it stands, or loses a leaf, fails here.
TEST(CompoundIndex, ManyTagsOverMultiLevelDirectories) {
  struct Case {
    std::size_t tags;
    CompactTreeShape shape;
    std::size_t min_levels;
  };
  const Case cases[] = {
      {64, {}, 2},  // leaves as full as they get: an interior root over chained leaves
      {150, {}, 2},    {60, {4, 3}, 4},  // small fan-out: interior nodes under the root
      {61, {1, 2}, 6},                   // one tag per leaf, a binary interior
      {37, {2, 0}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tags);
    CdxBuilder builder;
    std::vector<IndexOrder> expected;
    for (std::size_t i = c.tags; i-- > 0;) {
      builder.tag(tag_name(i), "KEY" + std::to_string(i));
      expected.push_back({tag_name(i), "KEY" + std::to_string(i)});
    }
    builder.directory_shape(c.shape);
    std::set<std::string> distinct;
    for (const IndexOrder& order : expected) distinct.insert(order.name);
    ASSERT_EQ(distinct.size(), c.tags);
    const CdxFile built = builder.build_file();
    ASSERT_GE(built.directory.levels.size(), c.min_levels);
    ASSERT_GE(built.directory.levels.front().size(), 2u);
    IndexReadResult result = read_cdx(built.bytes);
    ASSERT_TRUE(result.readable()) << result.problem;
    EXPECT_EQ(result.orders, expected);
  }
}

// The cost of reading a CDX follows its tags, not its key pages: the same
// three tags with a handful of keys or with thousands read the same bytes,
// and no node of any tag's own tree is touched.
TEST(CompoundIndex, KeyPagesAreNeverRead) {
  auto build = [](std::size_t records) {
    CdxBuilder builder;
    for (const char* name : {"LAST", "FIRST", "CITY"}) {
      std::vector<std::string> values;
      for (std::size_t r = 0; r < records; ++r)
        values.push_back(std::string(name) + std::to_string(r * 7919 % 100000));
      builder.tag(name, name).values(values, 12);
    }
    return builder.build_file();
  };
  const CdxFile small = build(5);
  const CdxFile large = build(6000);
  ASSERT_GT(large.bytes.size(), 15 * small.bytes.size());
  ASSERT_GE(large.tag_trees.front().levels.size(), 2u);

  BytesFile small_file(small.bytes);
  BytesFile large_file(large.bytes);
  ASSERT_TRUE(read_compact_index(small_file, "T").readable());
  IndexReadResult result = read_compact_index(large_file, "T");
  ASSERT_TRUE(result.readable()) << result.problem;
  EXPECT_EQ(result.orders.size(), 3u);
  EXPECT_EQ(large_file.bytes_read(), small_file.bytes_read());
  EXPECT_EQ(large_file.reads().size(), small_file.reads().size());
  for (const auto& tree : large.tag_trees) {
    for (const auto& level : tree.levels) {
      for (std::uint32_t node : level) EXPECT_FALSE(large_file.touched(node, 512)) << node;
    }
  }
  EXPECT_EQ(large_file.writes(), 0u);
}

TEST(CompactSingleIndex, OneOrderNamedAfterTheFile) {
  struct Case {
    const char* base;
    const char* name;
  };
  const Case cases[] = {
      {"orders", "ORDERS"},
      {"Cust_Name", "CUST_NAME"},
      {"customer_by_name", "CUSTOMER_B"},  // cut to the name column
      {"x", "X"},
  };
  const std::string idx =
      IdxBuilder().key("upper(l_name)").for_expr("age > 20").values({"B", "A"}).build();
  for (const Case& c : cases) {
    IndexReadResult result = read_cdx(idx, c.base);
    ASSERT_TRUE(result.readable()) << result.problem;
    EXPECT_EQ(result.format, index_format("IDX"));
    EXPECT_EQ(result.orders, (std::vector<IndexOrder>{{c.name, "upper(l_name)", "age > 20"}}));
  }
}

TEST(CompactSingleIndex, KeyPagesAreNeverRead) {
  std::vector<std::string> values;
  for (int r = 0; r < 5000; ++r) values.push_back("K" + std::to_string(r));
  const auto built = IdxBuilder().key("CODE").values(values, 8).build_file();
  ASSERT_GE(built.tree.levels.size(), 2u);
  BytesFile file(built.bytes);
  ASSERT_TRUE(read_compact_index(file, "CODES").readable());
  EXPECT_LE(file.bytes_read(), 1024u);
  for (const auto& level : built.tree.levels) {
    for (std::uint32_t node : level) EXPECT_FALSE(file.touched(node, 512)) << node;
  }
}

// Only the compact layouts are index files here: the older non-compact
// single index, and anything else, are not of this format, however long.
TEST(CompactSingleIndex, OtherLayoutsAreNotThisFormat) {
  for (int options : {0x00, 0x01, 0x08, 0x80, 0x9F}) {
    SCOPED_TRACE(options);
    std::string bytes = IdxBuilder().options(static_cast<std::uint8_t>(options)).build();
    for (std::size_t length :
         {bytes.size(), std::size_t{1024}, std::size_t{600}, std::size_t{15}}) {
      IndexReadResult result = read_cdx(bytes.substr(0, length));
      EXPECT_EQ(result.status, IndexReadStatus::NotThisFormat) << length;
      EXPECT_TRUE(result.orders.empty());
    }
  }
  // Too short to hold the options byte, a file is no index either; with
  // the byte and a compact bit, a file cut short is a damaged index.
  const std::string compact = IdxBuilder().build();
  for (std::size_t length : {0, 1, 14}) {
    EXPECT_EQ(read_cdx(compact.substr(0, length)).status, IndexReadStatus::NotThisFormat) << length;
  }
  for (std::size_t length : {15, 600, 1023}) {
    EXPECT_EQ(read_cdx(compact.substr(0, length)).status, IndexReadStatus::Damaged) << length;
  }
  // The compound bit alone is enough to look for a tag directory.
  IndexReadResult compound = read_cdx(CdxBuilder().tag("A", "A").options(0x40).build());
  EXPECT_TRUE(compound.readable()) << compound.problem;
  EXPECT_EQ(compound.format, index_format("CDX"));
}

// What a tag header says of its order besides the key: the unique bit of
// the options byte, the FOR condition that the 0x08 bit announces and that
// follows the key in the pool, and the descending word at 502. The same
// header serves a compound file's tag and a single index.
TEST(CompactIndexes, ForUniqueAndDescendingFromTheHeader) {
  struct Case {
    const char* what;
    std::string for_expr;
    bool unique;
    bool descending;
    std::function<void(std::string& header)> poke;  // applied to the 1024 header bytes
    std::optional<std::string> for_read;
    bool unique_read;
    bool descending_read;
  };
  const Case cases[] = {
      {"plain", "", false, false, {}, std::nullopt, false, false},
      {"FOR condition",
       "TRIM(UPPER(facility))==\"AUDIO\"",
       false,
       false,
       {},
       "TRIM(UPPER(facility))==\"AUDIO\"",
       false,
       false},
      {"unique", "", true, false, {}, std::nullopt, true, false},
      {"descending", "", false, true, {}, std::nullopt, false, true},
      {"all three", ".NOT.DELETED()", true, true, {}, ".NOT.DELETED()", true, true},
      {"FOR bit with an empty pool text", "", false, false,
       [](std::string& h) { h[14] = static_cast<char>(h[14] | 0x08); }, std::nullopt, false, false},
      {"FOR text without the FOR bit", "X > 1", false, false,
       [](std::string& h) { h[14] = static_cast<char>(h[14] & ~0x08); }, std::nullopt, false,
       false},
      {"descending word 0x0100", "", false, false, [](std::string& h) { h[503] = 1; }, std::nullopt,
       false, true},
      {"a FOR condition with code page 437 bytes",
       "NAME = '\x9A\x81'",
       false,
       false,
       {},
       "NAME = '\x9A\x81'",
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CdxTag tag;
    tag.name = "TAG";
    tag.key = "roomname";
    tag.for_expr = c.for_expr;
    tag.unique = c.unique;
    tag.descending = c.descending;
    CdxFile cdx = CdxBuilder().tag("FIRST", "A").tag(tag).build_file();
    std::string idx = IdxBuilder()
                          .key("roomname")
                          .for_expr(c.for_expr)
                          .unique(c.unique)
                          .descending(c.descending)
                          .build();
    if (c.poke) {
      std::string header = cdx.bytes.substr(cdx.tag_headers[1], 1024);
      c.poke(header);
      cdx.bytes.replace(cdx.tag_headers[1], 1024, header);
      header = idx.substr(0, 1024);
      c.poke(header);
      idx.replace(0, 1024, header);
    }
    IndexOrder expected{"TAG", "roomname", c.for_read, c.unique_read, c.descending_read};
    IndexReadResult compound = read_cdx(cdx.bytes);
    ASSERT_TRUE(compound.readable()) << compound.problem;
    EXPECT_EQ(compound.orders, (std::vector<IndexOrder>{{"FIRST", "A"}, expected}));
    IndexReadResult single = read_cdx(idx, "tag");
    ASSERT_TRUE(single.readable()) << single.problem;
    EXPECT_EQ(single.orders, std::vector<IndexOrder>{expected});
  }
}

// A FOR condition that the options announce must end within the pool.
TEST(CompactIndexes, AForConditionWithoutItsNulIsDamage) {
  CdxFile cdx = CdxBuilder().tag("TAG", "KEY", "X").build_file();
  cdx.bytes.replace(cdx.tag_headers[0] + 512 + 4, 508, std::string(508, 'X'));
  std::string idx = IdxBuilder().key("KEY").for_expr("X").build();
  idx.replace(512 + 4, 508, std::string(508, 'X'));
  for (const std::string& bytes : {cdx.bytes, idx}) {
    IndexReadResult result = read_cdx(bytes);
    EXPECT_EQ(result.status, IndexReadStatus::Damaged) << result.problem;
    EXPECT_TRUE(result.orders.empty());
  }
}

}  // namespace
}  // namespace korvide::table

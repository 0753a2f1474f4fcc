// MDX files: the tags in tag-table order with their names, keys, FOR
// conditions, flags and key types; the bytes that say a file is no MDX; and
// damaged files, which are refused with a named problem and no orders.
#include <gtest/gtest.h>

#include <functional>

#include "support/byte_fields.h"
#include "support/bytes_file.h"
#include "support/index_order_print.h"
#include "support/mdx_builder.h"
#include "table/index_reader.h"

namespace korvide::table {
namespace {

using testing::BytesFile;
using testing::MdxBuilder;
using testing::MdxTag;
using testing::put_u16le;
using testing::put_u32le;
using testing::put_u8;

IndexReadResult read(const std::string& bytes) {
  BytesFile file(bytes);
  return read_mdx(file, "T");
}

IndexOrder order(std::string name, std::string key, std::optional<std::string> condition,
                 bool unique, bool descending, KeyType type) {
  IndexOrder o(std::move(name), std::move(key), std::move(condition), unique, descending);
  o.key_type = type;
  return o;
}

// Names given in reverse order, so that the threads' name order (ACCT,
// BORN, CITY, ZIP) differs from the table order the reader must keep.
MdxBuilder four_tags() {
  return MdxBuilder()
      .tag({"ZIP", "zip", "", false, false, 'C', 5})
      .tag({"CITY", "UPPER(CITY) ", ".NOT. DELETED()", true})
      // No real MDX has a descending tag: bit 0x08 of the key format is
      // known from the format's descriptions only, and so is a date ('D')
      // key of 8 bytes.
      .tag({"BORN", "BORN", "", false, true, 'D', 8})
      .tag({"ACCT", "VAL(ACCT)", "ACCT > 0", true, true, 'N', 12});
}

TEST(MdxIndex, TagsInTableOrderWithTheirFlags) {
  IndexReadResult result = read(four_tags().build());
  ASSERT_TRUE(result.readable()) << result.problem;
  EXPECT_EQ(result.orders,
            (std::vector<IndexOrder>{
                order("ZIP", "zip", std::nullopt, false, false, KeyType::Character),
                order("CITY", "UPPER(CITY)", ".NOT. DELETED()", true, false, KeyType::Character),
                order("BORN", "BORN", std::nullopt, false, true, KeyType::Date),
                order("ACCT", "VAL(ACCT)", "ACCT > 0", true, true, KeyType::Numeric)}));
}

// Either spelling of unique counts (the key-format bit, the byte at 23),
// and a descending bit in the tag table counts as in the header.
TEST(MdxIndex, EitherCopyOfAFlagCounts) {
  MdxBuilder builder = MdxBuilder().tag("A", "A");
  struct Case {
    const char* what;
    std::size_t offset;  // from the tag header, or the tag-table entry when `entry`
    bool entry;
    std::uint8_t value;
    bool unique;
    bool descending;
  };
  const Case cases[] = {
      {"key format 0x50", 8, false, 0x50, true, false},
      {"unique byte alone", 23, false, 0x40, true, false},
      {"key format 0x18", 8, false, 0x18, false, true},
      {"tag-table format 0x18", 15, true, 0x18, false, true},
      {"tag-table format 0x50 does not say unique", 15, true, 0x50, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = builder.build();
    put_u8(bytes, (c.entry ? builder.entry_offset(0) : builder.header_offset(0)) + c.offset,
           c.value);
    IndexReadResult result = read(bytes);
    ASSERT_TRUE(result.readable()) << result.problem;
    EXPECT_EQ(result.orders.at(0).unique, c.unique);
    EXPECT_EQ(result.orders.at(0).descending, c.descending);
  }
}

// Blocks of 1 to 32 pages and trees of several blocks per tag read alike;
// no block of a tree is ever read.
TEST(MdxIndex, EveryBlockSizeAndTreeSize) {
  for (std::uint16_t pages : {1, 2, 4, 32}) {
    SCOPED_TRACE(pages);
    MdxBuilder builder;
    builder.block_pages(pages)
        .tag({"FIRST", "NAME", pages > 1 ? "NAME > 'A'" : "", false, false, 'C', 10, 3})
        .tag({"SECOND", "CODE", "", true, false, 'C', 20, 5});
    BytesFile file(builder.build());
    IndexReadResult result = read_mdx(file, "T");
    ASSERT_TRUE(result.readable()) << result.problem;
    ASSERT_EQ(result.orders.size(), 2u);
    EXPECT_EQ(result.orders[0].for_expression,
              pages > 1 ? std::optional<std::string>("NAME > 'A'") : std::nullopt);
    EXPECT_FALSE(file.touched(builder.root_offset(0), file.size() - builder.root_offset(0)));
  }
}

TEST(MdxIndex, NoTagsIsAnEmptyList) {
  // What one writer leaves: the 544-byte header and nothing after it.
  IndexReadResult result = read(MdxBuilder().build().substr(0, 544));
  ASSERT_TRUE(result.readable()) << result.problem;
  EXPECT_TRUE(result.orders.empty());
}

// The version byte and the block size, stated once in pages and once in
// bytes, name the format; anything else about a file is damage.
TEST(MdxIndex, OnlyTheVersionAndBlockSizeNameTheFormat) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> apply;
  };
  const Case cases[] = {
      {"version 3", [](std::string& b) { put_u8(b, 0, 3); }},
      {"block bytes not 512 times the pages", [](std::string& b) { put_u16le(b, 22, 1000); }},
      {"too short for the block size", [](std::string& b) { b.resize(23); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = four_tags().build();
    c.apply(bytes);
    IndexReadResult result = read(bytes);
    EXPECT_EQ(result.status, IndexReadStatus::NotThisFormat);
    EXPECT_FALSE(result.problem.empty());
  }
}

TEST(MdxIndex, DamagedFilesAreRefused) {
  const MdxBuilder b = four_tags();
  const std::size_t entry1 = b.entry_offset(1);
  const std::size_t header0 = b.header_offset(0);
  const std::size_t header1 = b.header_offset(1);
  const auto page = [](std::size_t offset) { return static_cast<std::uint32_t>(offset / 512); };
  struct Case {
    const char* what;
    std::function<void(std::string&)> apply;
  };
  const Case cases[] = {
      // Counts past what holds them.
      {"block of 0 pages", [](std::string& s) { put_u16le(s, 20, 0), put_u16le(s, 22, 0); }},
      {"block of 33 pages",
       [](std::string& s) { put_u16le(s, 20, 33), put_u16le(s, 22, 33 * 512); }},
      {"more tags in use than entries", [](std::string& s) { put_u8(s, 25, 3); }},
      {"49 entries", [](std::string& s) { put_u8(s, 25, 49); }},
      {"entries of 16 bytes", [](std::string& s) { put_u8(s, 26, 16); }},
      {"tag table past the end", [](std::string& s) { put_u16le(s, 28, 48), s.resize(1000); }},
      {"more keys per node than a block holds",
       [&](std::string& s) { put_u16le(s, header0 + 14, 85); }},
      {"no key per node", [&](std::string& s) { put_u16le(s, header0 + 14, 0); }},
      // Pages past the end, or inside what they cannot be.
      {"tag header past the end", [&](std::string& s) { put_u32le(s, entry1, 0x10000); }},
      {"tag header reaching past the end",
       [&](std::string& s) { put_u32le(s, entry1, page(s.size()) - 1); }},
      {"tag header on the tag table", [&](std::string& s) { put_u32le(s, entry1, 1); }},
      {"root page past the end", [&](std::string& s) { put_u32le(s, header1, 0x7FFFFFFF); }},
      {"root page 0", [&](std::string& s) { put_u32le(s, header1, 0); }},
      // Loops: a root that is a tag header, two tags on one header.
      {"root is its own header", [&](std::string& s) { put_u32le(s, header1, page(header1)); }},
      {"root is another tag's header",
       [&](std::string& s) { put_u32le(s, header1, page(header0)); }},
      {"root inside another tag's header block",
       [&](std::string& s) { put_u32le(s, header1, page(header0) + 1); }},
      {"two tags on one header", [&](std::string& s) { put_u32le(s, entry1, page(header0)); }},
      {"overlapping header blocks",
       [&](std::string& s) { put_u32le(s, entry1, page(header0) + 1); }},
      // What a tag header says of its key.
      {"key types differ", [&](std::string& s) { put_u8(s, header1 + 9, 'N'); }},
      {"key type X",
       [&](std::string& s) { put_u8(s, header1 + 9, 'X'), put_u8(s, entry1 + 20, 'X'); }},
      {"numeric key not 12 bytes",
       [&](std::string& s) { put_u16le(s, b.header_offset(3) + 12, 8); }},
      {"date key not 8 bytes", [&](std::string& s) { put_u16le(s, b.header_offset(2) + 12, 12); }},
      {"key length 0", [&](std::string& s) { put_u16le(s, header0 + 12, 0); }},
      {"item length not the key length's", [&](std::string& s) { put_u16le(s, header0 + 18, 8); }},
      // Texts.
      {"tag without a name", [&](std::string& s) { put_u8(s, entry1 + 4, 0); }},
      {"empty key", [&](std::string& s) { put_u8(s, header1 + 24, 0); }},
      {"key without a NUL",
       [&](std::string& s) { s.replace(header1 + 24, 221, std::string(221, 'K')); }},
      {"FOR without a NUL in the block",
       [&](std::string& s) { s.replace(header1 + 762, 262, std::string(262, 'F')); }},
  };
  const std::string sound = b.build();
  ASSERT_TRUE(read(sound).readable());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = sound;
    c.apply(bytes);
    BytesFile file(bytes);
    IndexReadResult result = read_mdx(file, "T");
    EXPECT_EQ(result.status, IndexReadStatus::Damaged);
    EXPECT_TRUE(result.orders.empty());
    EXPECT_FALSE(result.problem.empty());
    for (const auto& r : file.reads()) EXPECT_EQ(r.got, r.asked);
  }
}

// A FOR condition has no room in a block of one page.
TEST(MdxIndex, ForConditionInABlockOfOnePageIsDamage) {
  MdxBuilder builder = MdxBuilder().block_pages(1).tag("A", "A");
  std::string bytes = builder.build();
  put_u8(bytes, builder.header_offset(0) + 245, 1);
  EXPECT_EQ(read(bytes).status, IndexReadStatus::Damaged);
}

// Cut anywhere: refused, as NotThisFormat while even the block size is
// missing, until the last tag's root block is whole (the roots lie behind
// every header).
TEST(MdxIndex, EveryTruncationIsWholeOrRefused) {
  const std::string sound = four_tags().build();
  BytesFile file(sound);
  for (std::size_t length = sound.size() + 1; length-- > 0;) {
    file.mutable_bytes().resize(length);
    IndexReadResult result = read_mdx(file, "T");
    ASSERT_EQ(result.readable(), length >= sound.size()) << length << ": " << result.problem;
    if (!result.readable()) {
      EXPECT_EQ(result.status,
                length < 24 ? IndexReadStatus::NotThisFormat : IndexReadStatus::Damaged);
    }
  }
}

}  // namespace
}  // namespace korvide::table

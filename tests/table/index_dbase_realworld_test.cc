// Real NDX and MDX files written by other software: the order each gives,
// as found in their bytes (shared/realworld/PROVENANCE.md), and as Debian's
// XBase::Index reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/bytes_file.h"
#include "support/independent_readers.h"
#include "support/index_order_print.h"
#include "support/paths.h"
#include "table/index_reader.h"

namespace korvide::table {
namespace {

using testing::BytesFile;
using testing::read_host_file;
using testing::realworld;

constexpr bool kUnique = true;
const std::string kNotDeleted = ".NOT. DELETED()";

IndexOrder typed(IndexOrder order, KeyType type) {
  order.key_type = type;
  return order;
}

IndexOrder character(std::string name, std::string key, std::optional<std::string> condition = {},
                     bool unique = false) {
  return typed({std::move(name), std::move(key), std::move(condition), unique}, KeyType::Character);
}

IndexOrder numeric(std::string name, std::string key, std::optional<std::string> condition = {},
                   bool unique = false) {
  return typed({std::move(name), std::move(key), std::move(condition), unique}, KeyType::Numeric);
}

TEST(RealDbaseIndexFiles, EveryNdxGivesOneOrderNamedAfterItsFile) {
  struct RealNdx {
    const char* path;
    const char* base;
    IndexOrder order;
  };
  const RealNdx files[] = {
      // The first three store the expression with a trailing blank.
      {"dbd-xbase/t/ndx-char.ndx", "ndx-char", character("NDX-CHAR", "v1")},
      // A date key is a numeric key (an 8-byte double) in this format.
      {"dbd-xbase/t/ndx-date.ndx", "ndx-date", numeric("NDX-DATE", "field1")},
      {"dbd-xbase/t/ndx-num.ndx", "ndx-num", numeric("NDX-NUM", "field1")},
      // Unique as its writer stores it: 0x40 in byte 23.
      {"xbasej/testfiles/classId.ndx", "classId", character("CLASSID", "classId", {}, kUnique)},
      {"xbasej/testfiles/TchrClass.ndx", "TchrClass", character("TCHRCLASS", "teacherID+classId")},
      {"xbasej/testfiles/testupdidx.ndx", "testupdidx", character("TESTUPDIDX", "first")},
  };
  for (const RealNdx& real : files) {
    SCOPED_TRACE(real.path);
    BytesFile file(read_host_file(realworld(real.path)));
    IndexReadResult result = read_ndx(file, real.base);
    ASSERT_TRUE(result.readable()) << result.problem;
    EXPECT_EQ(result.orders, std::vector<IndexOrder>{real.order});
    // The header page only: the key pages behind it are not read.
    EXPECT_LE(file.bytes_read(), 512u);
    EXPECT_EQ(file.writes(), 0u);
  }
}

struct RealMdx {
  const char* path;
  std::vector<IndexOrder> orders;  // tag-table order
};

const std::vector<RealMdx>& real_mdx_files() {
  static const std::vector<RealMdx> files = {
      // Tag TEST2's key is stored in lower case; neither tag has a FOR.
      {"jdbfdriver/src/test/resources/com/idataconnect/jdbfdriver/index/TEST.MDX",
       {character("TEST1", "TEST1"), numeric("TEST2", "test2")}},
      // The file header only: a writer that never added a tag.
      {"xbasej/testfiles/test.mdx", {}},
      {"plc-toolbox/XUTILS/BS112001.MDX", {numeric("TAG_ID", "ID", kNotDeleted, kUnique)}},
      {"plc-toolbox/XUTILS/CT112001.MDX", {numeric("TAG_ID", "ID", kNotDeleted, kUnique)}},
      {"plc-toolbox/XUTILS/XR112001.MDX", {numeric("TAG_ID", "ID", kNotDeleted, kUnique)}},
      // Table order, not the threads' name order (TAG_BLKTNU sorts first).
      {"plc-toolbox/XUTILS/listen/BS000001.MDX",
       {numeric("TAG_ID", "ID", kNotDeleted, kUnique),
        character("TAG_BLKTNU", "BLOCKTYPE + BLOCKNB", kNotDeleted)}},
      {"plc-toolbox/XUTILS/listen/CT000001.MDX",
       {numeric("TAG_ID", "VAL(ID)", kNotDeleted, kUnique),
        character("TAG_BLKTNU", "BLTYPEDAD + BLNBDAD + ID", kNotDeleted)}},
      {"plc-toolbox/XUTILS/listen/XR000001.MDX",
       {numeric("TAG_ID", "ID", kNotDeleted, kUnique),
        character("TAG_USEDOP", "OPTYPE + OPACCESS + DBNB + BYTEADR + BITADR", kNotDeleted),
        character("TAG_REXIST", "OPTYPE + OPACCESS + BYTEADR + BITADR", kNotDeleted),
        character("TAG_BLKTNU", "BLOCKTYPE + BLOCKNB", kNotDeleted)}},
      {"plc-toolbox/YDBs/SYMLISTS.MDX",
       {numeric("__ID", "_ID", kNotDeleted), character("__UNAME", "_UName", kNotDeleted)}},
      {"plc-toolbox/YDBs/15940/SYMLIST.MDX",
       {numeric("__ID", "_ID", kNotDeleted),
        character("__USKZ", "UPPER(LTRIM(TRIM(_SKZ)))", kNotDeleted),
        character("__SKZ", "_SKZ", kNotDeleted), character("__OPIEC", "_OpIEC", kNotDeleted),
        character("__OPHIST", "_OpHist", ".FALSE.")}},
      {"plc-toolbox/YDBs/20543/SYMLIST.MDX",
       {numeric("__ID", "_ID", kNotDeleted),
        character("__USKZ", "UPPER(LTRIM(TRIM(_SKZ)))", kNotDeleted),
        character("__SKZ", "_SKZ", kNotDeleted), character("__OPIEC", "_OpIEC", kNotDeleted),
        character("__OPHIST", "_OpHist", ".FALSE.")}},
      {"plc-toolbox/hrs/S7RESOFF.MDX", {numeric("ID_TAG", "ID", kNotDeleted)}},
      {"plc-toolbox/hrs/S7RESONL.MDX", {numeric("ID_TAG", "ID", kNotDeleted)}},
      {"plc-toolbox/ombstx/offline/BSTCNTOF.MDX", {numeric("ID_TAG", "ID", kNotDeleted)}},
      {"plc-toolbox/ombstx/offline/00000001/BAUSTEIN.MDX",
       {numeric("ID_TAG", "ID", kNotDeleted, kUnique),
        character("TYPNUMBER_", "TYP + NUMMER", kNotDeleted, kUnique)}},
      {"plc-toolbox/ombstx/offline/00000002/BAUSTEIN.MDX",
       {numeric("ID_TAG", "ID", kNotDeleted, kUnique),
        character("TYPNUMBER_", "TYP + NUMMER", kNotDeleted, kUnique)}},
      {"plc-toolbox/ombstx/online/BSTCNTON.MDX", {numeric("ID_TAG", "ID", kNotDeleted)}},
      {"plc-toolbox/omgd/S7GD.MDX", {numeric("ID_TAG", "ID", kNotDeleted)}},
      {"plc-toolbox/pgs/S7GS.MDX", {numeric("ID_TAG", "ID", kNotDeleted)}},
      {"plc-toolbox/sdb/S0112001.MDX", {numeric("ID_TAG", "ID", kNotDeleted)}},
      {"plc-toolbox/siprom/CHANGELOG.MDX",
       {numeric("ID_TAG", "ID", kNotDeleted, kUnique),
        character("DATETIME_T", "DATETIME", kNotDeleted),
        character("USER_TAG", "USER", kNotDeleted), numeric("ACTION_TAG", "ACTION", kNotDeleted),
        numeric("OBJECTID_T", "OBJECTID", kNotDeleted),
        numeric("LEVEL_TAG", "LEVEL", kNotDeleted)}},
      {"plc-toolbox/siprom/SIPROM.MDX",
       {numeric("ID_TAG", "OBJID", kNotDeleted, kUnique),
        character("LINK_TAG",
                  "STR(PUNITTYPE,11,0)+STR(PUNITID,11,0)+STR(POBJTYPE,11,0)+STR(POBJID,11,0)",
                  kNotDeleted)}},
  };
  return files;
}

TEST(RealDbaseIndexFiles, EveryMdxListsItsTagsInTagTableOrder) {
  std::size_t tags = 0;
  std::size_t unique = 0;
  for (const RealMdx& real : real_mdx_files()) {
    SCOPED_TRACE(real.path);
    BytesFile file(read_host_file(realworld(real.path)));
    IndexReadResult result = read_mdx(file, "IGNORED");
    ASSERT_TRUE(result.readable()) << result.problem;
    EXPECT_EQ(result.orders, real.orders);
    // The file header, the tag table and one block per tag: never a node.
    EXPECT_LE(file.bytes_read(), 544u + 48u * 32u + real.orders.size() * 1024u);
    EXPECT_EQ(file.writes(), 0u);
    for (const IndexOrder& o : result.orders) {
      ++tags;
      unique += o.unique ? 1 : 0;
    }
  }
  // What the collection's description counts: 44 tags, 12 of them unique.
  EXPECT_EQ(tags, 44u);
  EXPECT_EQ(unique, 12u);
}

// Neither new reader takes the other formats' real files, and the MDX
// reader calls them another format rather than a damaged MDX. The NDX
// format names itself by no byte, so every other file is a damaged NDX.
TEST(RealDbaseIndexFiles, TheReadersRefuseEveryOtherRealFile) {
  std::size_t ndx = 0;
  std::size_t mdx = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(realworld(""))) {
    if (!entry.is_regular_file()) continue;
    std::string extension = entry.path().extension().string();
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    BytesFile file(read_host_file(path));
    const IndexReadResult as_ndx = read_ndx(file, "T");
    const IndexReadResult as_mdx = read_mdx(file, "T");
    EXPECT_EQ(as_ndx.readable(), extension == ".NDX") << as_ndx.problem;
    EXPECT_EQ(as_mdx.readable(), extension == ".MDX") << as_mdx.problem;
    if (extension != ".MDX") {
      EXPECT_EQ(as_mdx.status, IndexReadStatus::NotThisFormat);
    }
    ndx += as_ndx.readable() ? 1 : 0;
    mdx += as_mdx.readable() ? 1 : 0;
  }
  EXPECT_EQ(ndx, 6u);
  EXPECT_EQ(mdx, real_mdx_files().size());
}

std::string key_type_letter(KeyType type) {
  switch (type) {
    case KeyType::Character: return "C";
    case KeyType::Numeric: return "N";
    case KeyType::Date: return "D";
    case KeyType::Unknown: break;
  }
  return "?";
}

// XBase::Index (libdbd-xbase-perl) reads of an NDX the key (up to its first
// blank), the key type word and the unique byte; of an MDX the tag names
// (sorted), each tag's key type and its unique byte, but no key or FOR text.
TEST(RealDbaseIndexFiles, AnIndependentReaderGivesTheSameTagsTypesAndFlags) {
  if (!testing::xbase_index_installed()) GTEST_SKIP() << "libdbd-xbase-perl is not installed";
  std::size_t compared = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(realworld(""))) {
    std::string extension = entry.path().extension().string();
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool ndx = extension == ".NDX";
    if (!entry.is_regular_file() || (!ndx && extension != ".MDX")) continue;
    const std::string path = entry.path().string();
    SCOPED_TRACE(path);
    BytesFile file(read_host_file(path));
    const IndexReadResult ours = ndx ? read_ndx(file, "T") : read_mdx(file, "T");
    ASSERT_TRUE(ours.readable()) << ours.problem;
    std::map<std::string, std::string> mine;
    for (const IndexOrder& o : ours.orders) {
      const std::string type =
          ndx ? (o.key_type == KeyType::Numeric ? "1" : "0") : key_type_letter(o.key_type);
      mine[ndx ? "" : o.name] =
          (ndx ? o.key : std::string()) + "\t" + type + "\t" + (o.unique ? "1" : "0");
    }
    EXPECT_EQ(mine, testing::xbase_dbase_index_tags(path));
    ++compared;
  }
  EXPECT_EQ(compared, 6u + real_mdx_files().size());
}

}  // namespace
}  // namespace korvide::table

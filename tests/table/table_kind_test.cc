// The kind table's rows as data: a kind that differs from the version-3
// layout in its recogniser and geometry alone is read by the same code. Two
// layouts no kind reads yet stand in as rows here, each checked on real
// files: the short header with 16-byte descriptors, and the 68-byte header
// with 48-byte descriptors, told by the low three bits of the version byte.
#include "table/table_kind.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/paths.h"
#include "table/dbf_header.h"

namespace korvide::table {
namespace {

std::span<const std::uint8_t> as_bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The geometry rows of the dBASE II and level-7 kinds, each under a
// recogniser of its own here.
constexpr TableKind kShortKind{
    {0x02}, "short header", MemoRule::None, TypeSet::Dbase, kDbase2Geometry};
// Level 7 is the low three bits 4, whatever the memo bits above them say.
constexpr TableKind kLongKind{
    {0x04, 0x07}, "long descriptors", MemoRule::None, TypeSet::Dbase, kLevel7Geometry};

// The header and descriptors of a whole file read as `kind`, the way the
// reader reads them.
struct Read {
  DbfHeader header;
  DescriptorScan scan;
};

Read read_as(const std::string& file, const TableKind& kind) {
  const std::optional<DbfHeader> header = parse_dbf_header(as_bytes(file), kind);
  if (!header) throw std::runtime_error("no header");
  const std::size_t slots = descriptor_slots(*header, kind);
  std::span<const std::uint8_t> area = as_bytes(file).subspan(kind.geometry.header_bytes);
  area = area.first(std::min(area.size(), slots * kind.geometry.descriptor_bytes));
  return {*header, scan_descriptors(area, slots, kind)};
}

int width_sum(const std::vector<FieldRow>& rows) {
  return std::accumulate(rows.begin(), rows.end(), 0,
                         [](int sum, const FieldRow& r) { return sum + r.width; });
}

TEST(TableKindRows, AShortHeaderWithSixteenByteDescriptors) {
  const std::string file =
      testing::read_host_file(testing::realworld("infused-dbf/spec/fixtures/dbase_02.dbf"));
  const Read read = read_as(file, kShortKind);
  EXPECT_EQ(read.header.stored_count, 9u);
  EXPECT_EQ(read.header.header_length, 521);
  EXPECT_EQ(read.header.record_length, 127);
  EXPECT_EQ(read.header.table_flags, 0);
  EXPECT_EQ(read.header.code_page, 0);
  ASSERT_FALSE(read.scan.truncated);
  // The widths are single bytes: the byte after each is part of an address.
  const std::vector<FieldRow> expected{
      {"EMP:NMBR", 'N', 3, 0}, {"LAST", 'C', 10, 0},     {"FIRST", 'C', 10, 0},
      {"ADDR", 'C', 20, 0},    {"CITY", 'C', 15, 0},     {"ZIP:CODE", 'C', 10, 0},
      {"PHONE", 'C', 9, 0},    {"SSN", 'C', 11, 0},      {"HIREDATE", 'C', 8, 0},
      {"TERMDATE", 'C', 8, 0}, {"CLASS", 'C', 3, 0},     {"DEPT", 'C', 3, 0},
      {"PAYRATE", 'N', 8, 3},  {"START:PAY", 'N', 8, 3},
  };
  EXPECT_EQ(read.scan.fields, expected);
  EXPECT_EQ(width_sum(read.scan.fields) + 1, read.header.record_length);
}

TEST(TableKindRows, ALongHeaderWithFortyEightByteDescriptors) {
  struct Case {
    const char* file;
    std::uint32_t records;
    std::uint16_t header_length;
    std::vector<FieldRow> fields;
  } cases[] = {
      {"php-xbase/tests/Resources/dBase/dBaseVII_int.dbf", 6, 117, {{"INT", 'I', 4, 0}}},
      // The header runs on past the terminator, with 512 bytes of field
      // properties that are no descriptors.
      {"infused-dbf/spec/fixtures/dbase_8c.dbf",
       10,
       869,
       {{"ID", '+', 4, 0},
        {"Name", 'C', 30, 0},
        {"Species", 'C', 40, 0},
        {"Length CM", 'N', 20, 4},
        {"Description", 'M', 10, 0},
        {"OLE Graphic", 'G', 10, 0}}},
      {"javadbf/src/test/resources/inventory.dbf",
       12,
       357,
       {{"Item ID", '+', 4, 0},
        {"Supplier ID", 'I', 4, 0},
        {"Description", 'C', 40, 0},
        {"Qty", 'I', 4, 0},
        {"Picture", 'B', 10, 0},
        {"CacheID", 'C', 35, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = testing::read_host_file(testing::realworld(c.file));
    ASSERT_TRUE(recognises(kLongKind, as_bytes(file), file.size()));
    const Read read = read_as(file, kLongKind);
    EXPECT_EQ(read.header.stored_count, c.records);
    EXPECT_EQ(read.header.header_length, c.header_length);
    ASSERT_FALSE(read.scan.truncated);
    EXPECT_EQ(read.scan.fields, c.fields);
    EXPECT_EQ(width_sum(read.scan.fields) + 1, read.header.record_length);
  }
}

// The low-bits recogniser takes every real table of the long layout and no
// table of another kind: each real table of the long layout is one of the
// two level-7 kinds, and no other table is.
TEST(TableKindRows, TheLowBitsTellTheLongLayoutFromEveryRealTable) {
  namespace fs = std::filesystem;
  int long_layout = 0;
  int read_today = 0;
  for (const fs::directory_entry& entry :
       fs::recursive_directory_iterator(testing::realworld(""))) {
    std::string extension = entry.path().extension().string();
    for (char& ch : extension) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (!entry.is_regular_file() || extension != ".DBF") continue;
    SCOPED_TRACE(entry.path().string());
    const std::string file = testing::read_host_file(entry.path().string());
    const bool low_bits = recognises(kLongKind, as_bytes(file), file.size());
    const TableKind* today = recognise_kind(as_bytes(file), file.size());
    const bool level7 = today && today->name.starts_with("dBASE 7");
    EXPECT_EQ(low_bits, level7) << (today ? today->name : "no kind");
    long_layout += low_bits ? 1 : 0;
    read_today += today ? 1 : 0;
  }
  // The nine tables of the long layout that the collection holds, and
  // (loosely) the many of the other kinds.
  EXPECT_EQ(long_layout, 9);
  EXPECT_GT(read_today, 100);
}

}  // namespace
}  // namespace korvide::table

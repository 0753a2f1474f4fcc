// The header and descriptor parsing on built tables: how many descriptors a
// header length gives, how each type's width and decimals are read, and the
// shapes that must be refused.
#include "table/dbf_header.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "support/dbf_builder.h"

namespace korvide::table {
namespace {

using testing::DbfBuilder;
namespace damage = testing::dbf_damage;

std::span<const std::uint8_t> as_bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

DescriptorScan scan(const std::string& file) {
  auto header = parse_dbf_header(as_bytes(file));
  EXPECT_TRUE(header.has_value());
  return scan_descriptors(as_bytes(file).subspan(32), descriptor_slots(*header));
}

DbfBuilder three_fields() {
  return DbfBuilder().field("ID", 'N', 6).field("NAME", 'C', 20).field("BORN", 'D', 8);
}

TEST(DbfHeader, FixedPartFigures) {
  std::string file = three_fields().records(4).bytes();
  auto header = parse_dbf_header(as_bytes(file));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->version, 0x03);
  EXPECT_EQ(header->stored_count, 4u);
  EXPECT_EQ(header->header_length, 32 + 3 * 32 + 1);
  EXPECT_EQ(header->record_length, 1 + 6 + 20 + 8);
}

TEST(DbfHeader, EveryShortHeaderIsRefused) {
  std::string file = three_fields().bytes();
  for (std::size_t n = 0; n < 32; ++n)
    EXPECT_FALSE(parse_dbf_header(as_bytes(file).first(n))) << "length " << n;
  EXPECT_TRUE(parse_dbf_header(as_bytes(file).first(32)));
}

struct SlotCase {
  const char* what;
  int header_length;
  std::size_t fields_built;
  std::size_t expected;
  friend void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.what; }
};

class DescriptorCount : public ::testing::TestWithParam<SlotCase> {};

TEST_P(DescriptorCount, FollowsHeaderLengthAndTerminator) {
  const SlotCase& c = GetParam();
  DbfBuilder b;
  for (std::size_t i = 0; i < c.fields_built; ++i) b.field("F" + std::to_string(i), 'C', 5);
  if (c.header_length >= 0) b.header_length(static_cast<std::uint16_t>(c.header_length));
  DescriptorScan s = scan(b.records(2).bytes());
  EXPECT_FALSE(s.truncated);
  ASSERT_EQ(s.fields.size(), c.expected);
  for (std::size_t i = 0; i < s.fields.size(); ++i)
    EXPECT_EQ(s.fields[i].name, "F" + std::to_string(i));
}

INSTANTIATE_TEST_SUITE_P(
    Headers, DescriptorCount,
    ::testing::Values(
        SlotCase{"n descriptors and the terminator", 32 + 3 * 32 + 1, 3, 3},
        SlotCase{"one spare byte after the terminator", 32 + 3 * 32 + 2, 3, 3},
        SlotCase{"no terminator at all", 32 + 3 * 32, 3, 3},
        SlotCase{"a 263-byte block of zeros after the terminator", 32 + 2 * 32 + 1 + 263, 2, 2},
        SlotCase{"a header length that cuts the last descriptor", 32 + 2 * 32 + 31, 3, 2},
        SlotCase{"no fields", 33, 0, 0}, SlotCase{"header length below 32", 20, 0, 0},
        SlotCase{"builder default", -1, 5, 5}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(DbfHeader, PaddingAfterTheTerminatorIsNotReadAsFields) {
  // Padding of a byte other than zero would be read as a field with a type
  // letter; the terminator ends the descriptors first.
  std::string file = three_fields().header_length(32 + 3 * 32 + 1 + 64, 'N').bytes();
  EXPECT_EQ(scan(file).fields.size(), 3u);
}

TEST(DbfHeader, DescriptorsMissingFromTheFileAreTruncation) {
  std::string file = three_fields().eof_marker(false).bytes();
  damage::truncate(file, 32 + 2 * 32 + 10);  // the third descriptor is cut in its name
  DescriptorScan s = scan(file);
  EXPECT_TRUE(s.truncated);
  EXPECT_EQ(s.fields.size(), 2u);

  damage::truncate(file, 32 + 2 * 32);  // the third descriptor is gone entirely
  s = scan(file);
  EXPECT_TRUE(s.truncated);
  EXPECT_EQ(s.fields.size(), 2u);
}

struct FieldCase {
  const char* stored_name;
  char type;
  std::uint8_t byte16;
  std::uint8_t byte17;
  FieldRow expected;
  friend void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.stored_name; }
};

class FieldRows : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldRows, WidthAndDecimalsPerType) {
  const FieldCase& c = GetParam();
  std::string file = DbfBuilder().field("X", 'C', 1).bytes();
  damage::field_name(file, 0, c.stored_name);
  damage::field_type(file, 0, c.type);
  damage::field_size(file, 0, c.byte16, c.byte17);
  DescriptorScan s = scan(file);
  ASSERT_EQ(s.fields.size(), 1u);
  EXPECT_EQ(s.fields[0], c.expected);
}

INSTANTIATE_TEST_SUITE_P(Descriptors, FieldRows,
                         ::testing::Values(
                             // C: bytes 16 and 17 together, so 44 + 256 = 300.
                             FieldCase{"NOTES", 'C', 44, 1, {"NOTES", 'C', 300, 0}},
                             FieldCase{"BIG", 'C', 0xFF, 0xFF, {"BIG", 'C', 65535, 0}},
                             FieldCase{"PRICE", 'N', 10, 2, {"PRICE", 'N', 10, 2}},
                             FieldCase{"RATE", 'F', 20, 5, {"RATE", 'F', 20, 5}},
                             FieldCase{"BORN", 'D', 6, 3, {"BORN", 'D', 8, 0}},
                             FieldCase{"OK", 'L', 4, 1, {"OK", 'L', 1, 0}},
                             FieldCase{"MEMO", 'M', 4, 0, {"MEMO", 'M', 10, 0}},
                             FieldCase{"lower_nm", 'C', 3, 0, {"LOWER_NM", 'C', 3, 0}},
                             // Eleven name bytes with no NUL: only the first 10 count.
                             FieldCase{"ABCDEFGHIJK", 'C', 1, 0, {"ABCDEFGHIJ", 'C', 1, 0}},
                             // The name ends at a blank as well as at a NUL.
                             FieldCase{"AB CD", 'C', 1, 0, {"AB", 'C', 1, 0}},
                             // Bytes beyond ASCII are kept; only a to z are raised.
                             FieldCase{"\x84x\xe9", 'C', 1, 0, {"\x84X\xe9", 'C', 1, 0}}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

struct DriverCase {
  const char* driver;
  std::uint8_t version;
  std::optional<bool> memo;  // no value: refused
  friend void PrintTo(const DriverCase& c, std::ostream* os) {
    *os << c.driver << " " << int(c.version);
  }
};

class DriverVersions : public ::testing::TestWithParam<DriverCase> {};

TEST_P(DriverVersions, AcceptedVersionBytes) {
  const DriverCase& c = GetParam();
  auto rules = driver_rules(c.driver);
  ASSERT_TRUE(rules);
  EXPECT_EQ(rules->memo_for_version(c.version), c.memo);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, DriverVersions,
    ::testing::Values(
        DriverCase{"DBFCDX", 0x03, false}, DriverCase{"DBFCDX", 0x06, false},
        DriverCase{"DBFCDX", 0xF5, true}, DriverCase{"DBFCDX", 0xF6, true},
        DriverCase{"DBFCDX", 0x83, std::nullopt}, DriverCase{"DBFCDX", 0x30, std::nullopt},
        DriverCase{"DBFCDX", 0x8B, std::nullopt}, DriverCase{"DBFCDX", 0x00, std::nullopt},
        DriverCase{"DBFNTX", 0x03, false}, DriverCase{"DBFNTX", 0x83, true},
        DriverCase{"DBFNTX", 0x06, std::nullopt}, DriverCase{"DBFNTX", 0xF5, std::nullopt},
        DriverCase{"DBFNTX", 0xF6, std::nullopt}, DriverCase{"DBFNTX", 0x8B, std::nullopt}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(DbfHeader, TypeLettersPerDriver) {
  auto cdx = driver_rules("DBFCDX");
  auto ntx = driver_rules("DBFNTX");
  ASSERT_TRUE(cdx && ntx);
  EXPECT_FALSE(driver_rules("DBFMDX"));
  for (char t : std::string("CDLMN")) {
    EXPECT_TRUE(cdx->accepts_type(t)) << t;
    EXPECT_TRUE(ntx->accepts_type(t)) << t;
  }
  EXPECT_TRUE(cdx->accepts_type('F'));
  EXPECT_FALSE(ntx->accepts_type('F'));
  for (char t : std::string("cBIGTYV0@\x00", 10)) {
    EXPECT_FALSE(cdx->accepts_type(t)) << int(t);
    EXPECT_FALSE(ntx->accepts_type(t)) << int(t);
  }
}

}  // namespace
}  // namespace korvide::table

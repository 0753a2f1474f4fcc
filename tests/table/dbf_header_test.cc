// The header and descriptor parsing on built tables: how many descriptors a
// header length gives, how each type's width and decimals are read, and the
// shapes that must be refused.
#include "table/dbf_header.h"

#include <gtest/gtest.h>

#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/byte_fields.h"
#include "support/dbf_builder.h"

namespace korvide::table {
namespace {

using testing::DbfBuilder;
namespace damage = testing::dbf_damage;

// The span points into the string's own storage, so the string must outlive it. Callers pass a
// named string, since the view of a temporary would dangle after the full expression.
std::span<const std::uint8_t> as_bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// The kind a built table's first bytes show.
const TableKind& kind_of(const std::string& file) {
  // The second argument is the size of the whole file, which here equals the length of the view
  // because the table is held in memory in full.
  const TableKind* kind = recognise_kind(as_bytes(file), file.size());
  // A test that builds an unrecognisable table stops here with a message, as the dereference below
  // needs a kind. TableKinds calls recognise_kind itself, because there a null result is an
  // expected answer.
  if (kind == nullptr) throw std::invalid_argument("no kind recognises the table");
  return *kind;
}

// Runs the parsing steps in the order they depend on each other: the kind first, then the fixed
// part read by that kind's rules, then the number of slots the header length leaves, then the
// descriptors. The slot count comes from the header and the bytes from the file, so the two can
// disagree, and that is what the truncation test uses.
DescriptorScan scan(const std::string& file) {
  const TableKind& kind = kind_of(file);
  auto header = parse_dbf_header(as_bytes(file), kind);
  EXPECT_TRUE(header.has_value());
  // The descriptors start right after the 32-byte fixed part, so the span handed on begins at the
  // first one and runs to the end of the file, records included.
  return scan_descriptors(as_bytes(file).subspan(32), descriptor_slots(*header, kind), kind);
}

// Gives a header of 32 + 3 * 32 + 1 = 129 bytes. It returns the builder and not its bytes, so each
// test can still add records or change the header length.
DbfBuilder three_fields() {
  return DbfBuilder().field("ID", 'N', 6).field("NAME", 'C', 20).field("BORN", 'D', 8);
}

TEST(DbfHeader, FixedPartFigures) {
  std::string file = three_fields().records(4).bytes();
  auto header = parse_dbf_header(as_bytes(file), kind_of(file));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->version, 0x03);
  EXPECT_EQ(header->stored_count, 4u);
  EXPECT_EQ(header->header_length, 32 + 3 * 32 + 1);
  // The leading 1 is the deletion flag that precedes the fields of every DBF record, which makes
  // 35 bytes here.
  EXPECT_EQ(header->record_length, 1 + 6 + 20 + 8);
}

TEST(DbfHeader, EveryShortHeaderIsRefused) {
  std::string file = three_fields().bytes();
  // The kind is taken from the whole table once, so that a refusal in the loop comes from
  // parse_dbf_header and not from a prefix too short to be recognised.
  const TableKind& kind = kind_of(file);
  for (std::size_t n = 0; n < 32; ++n)
    EXPECT_FALSE(parse_dbf_header(as_bytes(file).first(n), kind)) << "length " << n;
  // Exactly 32 bytes are enough, although the header length stored in them speaks of descriptors
  // that the span does not hold. Finding those missing is left to scan_descriptors.
  EXPECT_TRUE(parse_dbf_header(as_bytes(file).first(32), kind));
}

struct SlotCase {
  const char* what;
  // The header length to store, or a negative number to keep the one that the builder works out.
  int header_length;
  std::size_t fields_built;
  std::size_t expected;
  // GoogleTest finds this by argument-dependent lookup and prints the label in place of the raw
  // bytes of the struct.
  friend void PrintTo(const SlotCase& c, std::ostream* os) { *os << c.what; }
};

class DescriptorCount : public ::testing::TestWithParam<SlotCase> {};

TEST_P(DescriptorCount, FollowsHeaderLengthAndTerminator) {
  const SlotCase& c = GetParam();
  DbfBuilder b;
  // The numbered names let the last loop check the order of the fields as well as their count.
  for (std::size_t i = 0; i < c.fields_built; ++i) b.field("F" + std::to_string(i), 'C', 5);
  if (c.header_length >= 0) b.header_length(static_cast<std::uint16_t>(c.header_length));
  DescriptorScan s = scan(b.records(2).bytes());
  // A header length that leaves room for fewer descriptors than were built is not truncation: the
  // scan then found all that the header promised.
  EXPECT_FALSE(s.truncated);
  ASSERT_EQ(s.fields.size(), c.expected);
  for (std::size_t i = 0; i < s.fields.size(); ++i)
    EXPECT_EQ(s.fields[i].name, "F" + std::to_string(i));
}

// In the zero-block case the header is 360 bytes, and the 328 after the fixed part have room for
// ten descriptors, yet the terminator ends them at two. In the cut case the header is 127 bytes:
// the 95 left hold two whole descriptors and 31 bytes over, so the third is dropped. A length of
// 20 must give no slots and not a wrapped subtraction.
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
  // The header is 193 bytes here, which leaves 161 after the fixed part, enough for five slots.
  // Only the terminator keeps the count at three.
  EXPECT_EQ(scan(file).fields.size(), 3u);
}

TEST(DbfHeader, DescriptorsMissingFromTheFileAreTruncation) {
  std::string file = three_fields().eof_marker(false).bytes();
  // The header still states 129 bytes, but only 74 follow the fixed part: two whole descriptors
  // and 10 bytes of the third.
  damage::truncate(file, 32 + 2 * 32 + 10);  // the third descriptor is cut in its name
  DescriptorScan s = scan(file);
  EXPECT_TRUE(s.truncated);
  EXPECT_EQ(s.fields.size(), 2u);

  // This cut falls on a descriptor boundary, so no partial descriptor gives it away. Only the slot
  // count from the header shows that one is missing.
  damage::truncate(file, 32 + 2 * 32);  // the third descriptor is gone entirely
  s = scan(file);
  EXPECT_TRUE(s.truncated);
  EXPECT_EQ(s.fields.size(), 2u);
}

// A descriptor's raw name, type and size bytes, with the row they must give. The expected row
// lists name, type, width and decimals in that order.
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
  // One ordinary field is built and its descriptor then overwritten in place, which puts any byte
  // pair under any type letter. The header's record length stays that of the 1-byte field, and
  // scan_descriptors is not passed it.
  std::string file = DbfBuilder().field("X", 'C', 1).bytes();
  damage::field_name(file, 0, c.stored_name);
  damage::field_type(file, 0, c.type);
  damage::field_size(file, 0, c.byte16, c.byte17);
  DescriptorScan s = scan(file);
  ASSERT_EQ(s.fields.size(), 1u);
  EXPECT_EQ(s.fields[0], c.expected);
}

// The builder's default version byte is 0x03, so all these letters are read in a table that is not
// Visual FoxPro, which is why MEMO with a stored 4 gives 10. D and L likewise ignore both size
// bytes: 6 and 3 under D become 8 and 0.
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
                             // The letters beyond the design's: the descriptor's
                             // width, and no decimals, whatever byte 17 holds.
                             FieldCase{"COUNT", 'I', 4, 0, {"COUNT", 'I', 4, 0}},
                             FieldCase{"RATIO", 'B', 8, 2, {"RATIO", 'B', 8, 0}},
                             FieldCase{"PRICE", 'Y', 8, 4, {"PRICE", 'Y', 8, 0}},
                             FieldCase{"STAMP", 'T', 8, 0, {"STAMP", 'T', 8, 0}},
                             FieldCase{"OLE", 'G', 4, 0, {"OLE", 'G', 4, 0}},
                             FieldCase{"PHOTO", 'P', 4, 0, {"PHOTO", 'P', 4, 0}},
                             FieldCase{"VC", 'V', 200, 0, {"VC", 'V', 200, 0}},
                             FieldCase{"VB", 'Q', 30, 0, {"VB", 'Q', 30, 0}},
                             FieldCase{"BLOB", 'W', 4, 0, {"BLOB", 'W', 4, 0}},
                             FieldCase{"_NullFlags", '0', 1, 0, {"_NULLFLAGS", '0', 1, 0}},
                             FieldCase{"lower_nm", 'C', 3, 0, {"LOWER_NM", 'C', 3, 0}},
                             // Eleven name bytes with no NUL: only the first 10 count.
                             FieldCase{"ABCDEFGHIJK", 'C', 1, 0, {"ABCDEFGHIJ", 'C', 1, 0}},
                             // The name ends at a blank as well as at a NUL.
                             FieldCase{"AB CD", 'C', 1, 0, {"AB", 'C', 1, 0}},
                             // Bytes beyond ASCII are kept; only a to z are raised.
                             FieldCase{"\x84x\xe9", 'C', 1, 0, {"\x84X\xe9", 'C', 1, 0}}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// What a version byte must lead to. When name is null the other members are not looked at.
struct KindCase {
  std::uint8_t version;
  const char* name;  // nullptr: no kind has this byte
  const char* memo_without_flag;
  const char* memo_with_flag;  // the table flags' bit 0x02 set
  bool visual;
  friend void PrintTo(const KindCase& c, std::ostream* os) { *os << int(c.version); }
};

class TableKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(TableKinds, NameMemoFileAndFieldRulesPerVersionByte) {
  const KindCase& c = GetParam();
  // Apart from the version byte the head is all zeros, so that byte alone has to decide the kind.
  std::string head(32, '\0');
  head[0] = static_cast<char>(c.version);
  const TableKind* kind = recognise_kind(as_bytes(head), head.size());
  if (!c.name) {
    EXPECT_FALSE(kind);
    return;
  }
  ASSERT_TRUE(kind);
  // 0x01 and 0x03 show that the lowest bit has no say: 0x03 must act like 0x02, and 0x01 like
  // 0x00.
  for (std::uint8_t flags : {0x00, 0x02, 0x03, 0x01}) {
    SCOPED_TRACE(int(flags));
    EXPECT_EQ(memo_extension(*kind, flags),
              (flags & 0x02) ? c.memo_with_flag : c.memo_without_flag);
  }
  EXPECT_EQ(kind->name, c.name);
  // A recogniser compares only the bits in its mask, so the version byte is masked before it is
  // compared.
  EXPECT_EQ(c.version & kind->recogniser.mask, kind->recogniser.version);
  EXPECT_EQ(kind->types == TypeSet::Visual, c.visual);
}

// Only the Visual FoxPro rows differ between the two memo columns; for the others the version byte
// alone settles the memo file. Test names carry the byte in decimal, so 0x83 runs as version131,
// and each byte may appear once because GoogleTest needs unique names.
INSTANTIATE_TEST_SUITE_P(
    Versions, TableKinds,
    ::testing::Values(
        KindCase{0x02, "FoxBASE", "", "", false}, KindCase{0xFB, "FoxBASE", "", "", false},
        KindCase{0x03, "dBASE III, no memo", "", "", false},
        KindCase{0x06, "FoxPro, no memo", "", "", false},
        KindCase{0x83, "dBASE III with memo", ".DBT", ".DBT", false},
        KindCase{0x43, "dBASE IV SQL table, no memo", "", "", false},
        KindCase{0x63, "dBASE IV system table, no memo", "", "", false},
        KindCase{0x8B, "dBASE IV with memo", ".DBT", ".DBT", false},
        KindCase{0xCB, "dBASE IV SQL table with memo", ".DBT", ".DBT", false},
        KindCase{0xF5, "FoxPro 2 with memo", ".FPT", ".FPT", false},
        KindCase{0xF6, "FoxPro 2 with memo", ".FPT", ".FPT", false},
        KindCase{0x30, "Visual FoxPro", "", ".FPT", true},
        KindCase{0x31, "Visual FoxPro with autoincrement", "", ".FPT", true},
        KindCase{0x32, "Visual FoxPro with varchar", "", ".FPT", true},
        // No kind's, nor level 7's (whose 68-byte fixed part a 32-byte head
        // does not hold).
        KindCase{0x05, nullptr, "", "", false}, KindCase{0x8C, nullptr, "", "", false},
        KindCase{0x00, nullptr, "", "", false}, KindCase{0x33, nullptr, "", "", false},
        KindCase{0xF4, nullptr, "", "", false}, KindCase{0xFF, nullptr, "", "", false}),
    [](const auto& info) { return "version" + std::to_string(info.param.version); });

TEST(DbfHeader, TheTableFlagsAreByte28) {
  std::string file = three_fields().bytes();
  testing::put_u8(file, 28, 0x02);
  auto header = parse_dbf_header(as_bytes(file), kind_of(file));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->table_flags, 0x02);
}

TEST(DbfHeader, TypeLetters) {
  for (const TableKind& kind : table_kinds()) {
    SCOPED_TRACE(kind.name);
    for (char t : std::string("CDLMNFIBYTGPVQW0")) EXPECT_TRUE(known_type(kind, t)) << t;
    // Level 7's own letters: a double, a timestamp, an autoincrement.
    const bool level7 = kind.types == TypeSet::Level7;
    // Comparing with level7 checks both directions: these letters must be known in Level7 kinds
    // and refused in the rest.
    for (char t : std::string("O@+")) EXPECT_EQ(known_type(kind, t), level7) << t;
    // The explicit length of 17 is needed because the text holds a NUL. Without it the string
    // would end there, and neither the NUL nor 0xFF would be tried. The lower-case letters show
    // that case matters.
    for (char t : std::string("cmn1AEHJKRSUXZ \x00\xFF", 17))
      EXPECT_FALSE(known_type(kind, t)) << int(t);
  }
}

// The widths that do not follow the descriptor in every kind: memo fields
// take 10, except in Visual FoxPro tables, which store their 4-byte width.
TEST(DbfHeader, MemoWidthByKind) {
  for (std::uint8_t version : {0x03, 0x83, 0x8B, 0xF5, 0x30, 0x31, 0x32}) {
    std::string file = DbfBuilder().version(version).field("NOTES", 'M', 4).bytes();
    DescriptorScan s = scan(file);
    ASSERT_EQ(s.fields.size(), 1u);
    // 0x83, 0x8B and 0xF5 lie above the range and 0x03 below it, so those four expect 10 although
    // the descriptor stores 4.
    EXPECT_EQ(s.fields[0].width, version >= 0x30 && version <= 0x32 ? 4 : 10) << int(version);
  }
}

}  // namespace
}  // namespace korvide::table

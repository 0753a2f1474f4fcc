// The DBF reader on whole table files: what it reads of the header and the
// descriptors, which tables it calls damaged at each step, and that it
// never reads a record.
#include "table/dbf_reader.h"

#include <gtest/gtest.h>

#include "support/bytes_file.h"
#include "support/dbf_builder.h"

namespace korvide::table {
namespace {

using testing::BytesFile;
using testing::DbfBuilder;
namespace damage = testing::dbf_damage;

DbfBuilder table() {
  return DbfBuilder().field("NAME", 'C', 20).field("NOTES", 'M', 4).field("ID", 'I', 4).records(50);
}

TEST(DbfReader, HeadThenFields) {
  struct Case {
    const char* what;
    std::string bytes;
    bool head;
    const char* memo;
    bool fields;
  } cases[] = {
      {"a dBASE III table", table().bytes(), true, "", true},
      {"with a DBT memo", table().version(0x83).bytes(), true, ".DBT", true},
      {"Visual FoxPro with its memo flag", table().version(0x30).table_flags(0x02).bytes(), true,
       ".FPT", true},
      {"a version byte no kind has", table().version(0x05).bytes(), false, "", false},
      {"a header of 31 bytes", table().bytes().substr(0, 31), false, "", false},
      {"a field of no known type",
       [] {
         std::string b = table().bytes();
         damage::field_type(b, 2, 'X');
         return b;
       }(),
       true, "", false},
      {"a descriptor cut short", table().eof_marker(false).records(0).bytes().substr(0, 32 + 70),
       true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BytesFile file(c.bytes);
    std::optional<TableHead> head = read_table_head(file);
    ASSERT_EQ(head.has_value(), c.head);
    if (!head) continue;
    EXPECT_EQ(head->memo_extension, c.memo);
    const Recogniser& recogniser = head->kind.recogniser;
    EXPECT_EQ(head->header.version & recogniser.mask, recogniser.version);
    std::optional<std::vector<FieldRow>> fields = read_fields(file, *head);
    ASSERT_EQ(fields.has_value(), c.fields);
    if (fields) {
      const std::uint16_t memo_width = head->kind.types == TypeSet::Visual ? 4 : 10;
      EXPECT_EQ(*fields,
                (std::vector<FieldRow>{
                    {"NAME", 'C', 20, 0}, {"NOTES", 'M', memo_width, 0}, {"ID", 'I', 4, 0}}));
    }
    // Nothing past the header and its descriptors is read.
    EXPECT_FALSE(file.touched(head->header.header_length, file.size()));
    EXPECT_EQ(file.writes(), 0u);
  }
}

// Version byte 0x02 is dBASE II or FoxBASE, told apart by where the
// version-3 descriptors end, which may lie past dBASE II's 521 bytes: the
// reader takes the kind that the whole file shows, not the one its first
// 521 bytes would suggest.
TEST(DbfReader, TheKindIsTheWholeFilesAlsoPastTheDbase2Header) {
  // A dBASE II layout in the first 521 bytes (one C field of 5, record
  // length 6) whose bytes 8-9 give a version-3 header of 600 bytes, with
  // the version-3 terminator at 544.
  std::string cut(600, '\0');
  cut[0] = 0x02;
  cut[6] = 6;
  cut[8] = 0x58;
  cut[9] = 0x02;
  cut[19] = 'C';
  cut[20] = 5;
  cut[24] = 0x0D;
  cut[544] = 0x0D;
  DbfBuilder wide = DbfBuilder().version(0x02).records(3);
  for (int i = 0; i < 20; ++i) wide.field("F" + std::to_string(i), 'C', 10);
  for (const std::string& bytes : {cut, wide.bytes()}) {
    BytesFile file(bytes);
    const TableKind* whole = recognise_kind(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), bytes.size());
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->name, "FoxBASE");
    const std::optional<TableHead> head = read_table_head(file);
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(&head->kind, whole);
  }
}

}  // namespace
}  // namespace korvide::table

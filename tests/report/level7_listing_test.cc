// Level-7 tables through the whole program: a name of 31 characters widens
// the name cell and keeps one field column per page, the new types have
// their names, and an autoincrement's next value is in the document.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/cp437.h"
#include "support/level7_builder.h"
#include "support/program_world.h"

namespace korvide::testing {
namespace {

using nlohmann::json;

// The field rows of a list file, between the heading's underline and the
// first empty framed row after them.
std::vector<std::string> field_rows(const std::string& listing) {
  std::vector<std::string> rows;
  std::size_t from = 0;
  bool in_fields = false;
  for (std::size_t at; (at = listing.find("\r\n", from)) != std::string::npos; from = at + 2) {
    const std::string row = listing.substr(from, at - from);
    if (row.size() == 80 && row[0] == '\xBA' && row.compare(2, 3, "\xC4\xC4\xC4") == 0) {
      in_fields = true;
      continue;
    }
    if (!in_fields) continue;
    if (row.size() != 80 || row.compare(2, 3, "   ") == 0) break;
    rows.push_back(row);
  }
  return rows;
}

TEST(Level7Listing, ALongNameWidensTheCellAndTheNewTypesAreNamed) {
  const std::string long_name = "Supplier identification number";  // 30, with blanks
  Level7Builder table;
  table.field({"Item ID", '+', 4, 0, 13})
      .field({long_name + "!", 'I', 4})
      .field({"Price", 'O', 8})
      .field({"Stamp", '@', 8})
      .field({"Amount", 'N', 12, 2})
      .records(2);
  ProgramWorld world;
  world.files().put("STOCK.DBF", table.build());
  ASSERT_EQ(world.run({"STOCK"}), 0) << world.console();
  const std::string listing = *world.files().contents("STOCK.STR");
  EXPECT_EQ(
      field_rows(listing),
      (std::vector<std::string>{
          to_cp437(
              "║   1  Item ID                         Autoinc       4                         ║"),
          to_cp437(
              "║   2  Supplier identification number! Integer       4                         ║"),
          to_cp437(
              "║   3  Price                           Double        8                         ║"),
          to_cp437(
              "║   4  Stamp                           Timestamp     8                         ║"),
          to_cp437(
              "║   5  Amount                          Number       12   2                     ║"),
      }));
  EXPECT_NE(listing.find(to_cp437("║   #  Name                            Type      Width Dec")),
            std::string::npos);
}

// Sixty fields whose names are too long for two columns: one column of 49
// rows on the first page, the other eleven on the next.
TEST(Level7Listing, LongNamesKeepOneColumnOverThePages) {
  Level7Builder table;
  for (int i = 1; i <= 60; ++i) table.field({"Field number " + std::to_string(i), 'C', 3});
  ProgramWorld world;
  world.files().put("WIDE.DBF", table.build());
  ASSERT_EQ(world.run({"WIDE"}), 0) << world.console();
  const std::string listing = *world.files().contents("WIDE.STR");
  const std::size_t second_page = listing.find("(Continued)");
  ASSERT_NE(second_page, std::string::npos);
  const std::vector<std::string> first = field_rows(listing.substr(0, second_page));
  const std::vector<std::string> next = field_rows(listing.substr(second_page));
  ASSERT_EQ(first.size(), 49u);
  ASSERT_EQ(next.size(), 11u);
  EXPECT_EQ(first.front().substr(0, 32), to_cp437("║   1  Field number 1  Character"));
  EXPECT_EQ(next.front().substr(0, 32), to_cp437("║  50  Field number 50 Character"));
  for (const std::string& row : first) EXPECT_EQ(row.find('\xB3'), std::string::npos) << row;
}

// The next value of an autoincrement is read as four bytes at descriptor
// offset 42. The real tables hold values below 256 only (inventory.dbf:
// 13), so whether the value is two bytes or four wide there is not
// confirmed on real bytes; a value above 65535 takes the four.
TEST(Level7Listing, TheAutoincrementsNextValueInTheDocument) {
  for (const std::uint32_t next : {13u, 300u, 70000u}) {
    SCOPED_TRACE(next);
    ProgramWorld world;
    world.files().put("T.DBF", Level7Builder().field({"ID", '+', 4, 0, next}).build());
    ASSERT_EQ(world.run({"T", "--json"}), 0) << world.console();
    const json document = json::parse(world.printer().substr(0, world.printer().find('\n')));
    EXPECT_EQ(document["fields"][0]["autoincrement"], (json{{"next", next}, {"step", nullptr}}));
    EXPECT_EQ(document["fields"][0]["type_name"], "Autoinc");
    EXPECT_EQ(document["table"]["kind"], "dBASE 7");
    EXPECT_EQ(document["table"]["language_driver"], "DB437US0");
  }
}

}  // namespace
}  // namespace korvide::testing

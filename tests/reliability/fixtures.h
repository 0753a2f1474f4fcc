// The tables the reliability cases are run on: one customer table beside
// each kind of index (and with a memo file where the driver has one), and
// the listing an undisturbed run makes of each, which is what a disturbed
// run must still write, or must have begun to write.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/byte_fields.h"
#include "support/cdx_builder.h"
#include "support/dbf_builder.h"
#include "support/expected_listing.h"
#include "support/idx_builder.h"
#include "support/ntx_builder.h"
#include "support/program_world.h"
#include "support/table_findings.h"

namespace korvide::testing::reliability {

using WorldSetup = std::function<void(MemoryFileSystem&)>;

// Own files of a default run on CUST.
inline const OwnFiles kCustOwn{"CUST.STR", "CUST.Bak"};

inline DbfBuilder customers(std::uint8_t version = 0x03) {
  DbfBuilder table;
  table.version(version)
      .field("NAME", 'C', 20)
      .field("CITY", 'C', 15)
      .field("BALANCE", 'N', 10, 2)
      .field("SINCE", 'D', 8);
  if (version != 0x03) table.field("NOTES", 'M', 10);
  return table.records(3);
}

// The header length and record length stored in a built table.
inline std::size_t header_length_of(const DbfBuilder& table) {
  return get_u16le(table.bytes(), dbf_damage::kHeaderLength);
}
inline std::size_t record_length_of(const DbfBuilder& table) {
  return get_u16le(table.bytes(), dbf_damage::kRecordLength);
}

inline std::string customer_cdx() {
  return CdxBuilder().tag("NAME", "upper(name)").tag("CITY", "city + name").build();
}

// CUST.DBF with its structural CDX.
inline void cdx_world(MemoryFileSystem& files) {
  customers().put(files, "CUST");
  files.put("CUST.CDX", customer_cdx());
}

// CUST.DBF with a memo (CUST.FPT) and its structural CDX.
inline void memo_world(MemoryFileSystem& files) {
  customers(0xF5).put(files, "CUST");
  files.put("CUST.CDX", customer_cdx());
}

// CUST.DBF with one compact single index, CUST.IDX.
inline void idx_world(MemoryFileSystem& files) {
  customers().put(files, "CUST");
  files.put("CUST.IDX", IdxBuilder().key("upper(name)").build());
}

// CUST.DBF with one NTX file, CUST.NTX.
inline void ntx_world(MemoryFileSystem& files) {
  customers().put(files, "CUST");
  files.put("CUST.NTX", NtxBuilder().key("UPPER(NAME)").build());
}

// CUST.DBF with a memo (CUST.DBT) and CUST.NTX: a table only the NTX
// driver takes.
inline void ntx_memo_world(MemoryFileSystem& files) {
  customers(0x83).put(files, "CUST");
  files.put("CUST.NTX", NtxBuilder().key("UPPER(NAME)").build());
}

// The same, but CUST.DBT begins as a listing does (its next free block is
// 201): a list file that reaches it and cannot be backed up is emptied to
// take the listing unless it is known for an input.
inline void listing_like_memo_world(MemoryFileSystem& files) {
  ntx_memo_world(files);
  std::string memo = *files.contents("CUST.DBT");
  memo[0] = '\xC9';
  files.put("CUST.DBT", memo);
}

struct NamedWorld {
  const char* what;
  WorldSetup setup;
  const char* index;  // the index file beside the table
};

inline const std::vector<NamedWorld>& every_index_kind() {
  static const std::vector<NamedWorld> worlds = {
      {"CDX", cdx_world, "CUST.CDX"},
      {"IDX", idx_world, "CUST.IDX"},
      {"NTX", ntx_world, "CUST.NTX"},
  };
  return worlds;
}

// The list file an undisturbed run writes on the world `setup` makes, for
// the words given (default: CUST, list file CUST.STR).
inline std::string undisturbed_listing(const WorldSetup& setup,
                                       const std::vector<std::string>& words = {"CUST"},
                                       const std::string& list_file = "CUST.STR") {
  ProgramWorld world;
  setup(world.files());
  const int code = world.run(words);
  EXPECT_EQ(code, 0) << world.console();
  EXPECT_EQ(without_table_findings(world.console()), "");
  const std::optional<std::string> listing = world.file(list_file);
  EXPECT_TRUE(listing) << "no " << list_file;
  return listing.value_or("");
}

// Compares two list files and says where they first part.
inline ::testing::AssertionResult same_listing(const std::string& expected,
                                               const std::optional<std::string>& actual) {
  if (!actual) return ::testing::AssertionFailure() << "no list file";
  if (*actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << first_difference(expected, *actual);
}

// The same world with one file taken away first.
inline WorldSetup without(WorldSetup setup, std::string path) {
  return [setup = std::move(setup), path = std::move(path)](MemoryFileSystem& files) {
    setup(files);
    files.erase(path);
  };
}

inline const std::string kOpenMessage = "\r\n\r\nERROR: Unable to open the file CUST.DBF\r\n";

}  // namespace korvide::testing::reliability

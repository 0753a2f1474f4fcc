/*
 * Builds a wide table and three index files in memory, where wide_table deals out field types by
 * field number and hundred_tags cycles through key expressions that depend on those types.
 */
#include "wide_tables.h"

#include <cstdio>

#include "support/dbf_builder.h"

namespace korvide::bench {

testing::CdxFile hundred_tags(const std::string& prefix, const std::vector<std::string>& keys,
                              const std::vector<std::string>& values, std::uint16_t key_length) {
  testing::CdxBuilder cdx;
  for (int i = 1; i <= 100; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%s%03d", prefix.c_str(), i);
    // With five keys, tag 6 is back at the first; `keys` must not be empty, since its size is the
    // divisor.
    cdx.tag(name, keys[static_cast<std::size_t>(i - 1) % keys.size()]).values(values, key_length);
  }
  return cdx.build_file();
}

WideTable wide_table() {
  constexpr int kFields = 2046;
  testing::DbfBuilder dbf;
  for (int i = 1; i <= kFields; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%04d", i);
    switch (i % 6) {
      case 0: dbf.field(name, 'C', 12); break;
      case 1: dbf.field(name, 'N', 10, 2); break;
      case 2: dbf.field(name, 'D', 8); break;
      case 3: dbf.field(name, 'L', 1); break;
      case 4: dbf.field(name, 'F', 20, 4); break;
      default: dbf.field(name, 'C', 40); break;
    }
  }
  WideTable table;
  table.dbf = dbf.records(100).bytes();
  // The expressions fit the switch above: 2041 % 6 is 1, so F2041 is N 10,2 for STR, and 2040 % 6
  // is 0, so F2040 is C for UPPER.
  const std::vector<std::string> keys = {"F0006", "F0001", "DTOS(F0002)+F0006",
                                         "upper(f0005)+f0012", "STR(F2041,10,2)+UPPER(F2040)"};
  const std::vector<std::string> values(100, std::string(12, ' '));
  for (int file = 1; file <= 3; ++file)
    table.indexes.push_back(hundred_tags("W" + std::to_string(file) + "_", keys, values, 12));
  return table;
}

}  // namespace korvide::bench

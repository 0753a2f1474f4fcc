// The bench's tables of many fields and many tags, built in memory: for
// the files bench/make_tables.cc writes and for the instruction count of
// their listing (wide_listing_count.cc).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/cdx_builder.h"

namespace korvide::bench {

// 100 tags named PREFIX001.. over the given key expressions, in turn; each
// tag holds `values`.
testing::CdxFile hundred_tags(const std::string& prefix, const std::vector<std::string>& keys,
                              const std::vector<std::string>& values, std::uint16_t key_length);

struct WideTable {
  std::string dbf;                        // WIDE.DBF
  std::vector<testing::CdxFile> indexes;  // WTAGS1.CDX, WTAGS2.CDX, WTAGS3.CDX
};

// 2,046 fields of every type the table format knows here (a header of 65,505
// bytes, the most a 16-bit header length allows), 100 blank records, and
// three index files of 100 tags over them.
WideTable wide_table();

}  // namespace korvide::bench

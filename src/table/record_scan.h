// What only the records tell: how many are marked deleted, and whether the
// file ends on a record's end. Read front to back in large pieces, never a
// read per record, so a table of a gigabyte takes as long as reading it.
#pragma once

#include <cstdint>

#include "platform/file_system.h"
#include "table/dbf_header.h"

namespace korvide::table {

struct RecordScan {
  std::uint64_t records = 0;  // whole records the file holds after its header
  std::uint64_t deleted = 0;  // of them, those whose first byte is "*"
  // The bytes after the last whole record, none when they begin with an
  // end-of-file mark (0x1A): more than 0 is a last record cut short.
  std::uint64_t trailing = 0;
  // Fewer bytes could be read than the file's length promised.
  bool read_short = false;
};

// A record of length 0 holds nothing: no records, nothing trailing.
RecordScan scan_records(platform::File& table, const DbfHeader& header);

}  // namespace korvide::table

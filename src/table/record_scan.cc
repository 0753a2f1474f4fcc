#include "table/record_scan.h"

#include <algorithm>
#include <vector>

namespace korvide::table {
namespace {

// Large enough that the cost is the copy from the page cache, small enough
// to stay in the processor's cache while it is looked at.
constexpr std::size_t kPiece = std::size_t{1} << 20;

constexpr std::uint8_t kDeletedMark = '*';
constexpr std::uint8_t kEndOfFile = 0x1A;

}  // namespace

RecordScan scan_records(platform::File& table, const DbfHeader& header) {
  RecordScan scan;
  const std::uint64_t length = table.size();
  const std::uint64_t record = header.record_length;
  if (record == 0 || length <= header.header_length) return scan;
  const std::uint64_t body = length - header.header_length;
  scan.records = body / record;
  scan.trailing = body % record;

  // The pieces start on a record's start, so each record's mark is found at
  // a multiple of the record length within the piece.
  const std::uint64_t per_piece = std::max<std::uint64_t>(1, kPiece / record);
  std::vector<std::uint8_t> buffer(static_cast<std::size_t>(per_piece * record));
  std::uint64_t done = 0;
  while (done < scan.records) {
    const std::uint64_t count = std::min(per_piece, scan.records - done);
    const std::size_t bytes = static_cast<std::size_t>(count * record);
    const std::size_t got =
        table.read_at(header.header_length + done * record, std::span(buffer.data(), bytes));
    const std::size_t whole = static_cast<std::size_t>(got / record);
    for (std::size_t at = 0; at < whole * record; at += static_cast<std::size_t>(record)) {
      scan.deleted += buffer[at] == kDeletedMark;
    }
    if (got < bytes) {
      scan.read_short = true;
      break;
    }
    done += count;
  }
  // What follows an end-of-file mark is no record: some writers leave a
  // line end or padding after it.
  if (scan.trailing > 0 && !scan.read_short) {
    std::uint8_t mark = 0;
    const std::uint64_t after = header.header_length + scan.records * record;
    if (table.read_at(after, std::span(&mark, 1)) == 1 && mark == kEndOfFile) scan.trailing = 0;
  }
  return scan;
}

}  // namespace korvide::table

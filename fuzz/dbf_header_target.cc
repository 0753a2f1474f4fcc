// The table header reader on any bytes: the pure decoding functions, then
// the open of the same bytes as a table file under both drivers.
#include <string>

#include "failure/failure_report.h"
#include "fuzz/targets.h"
#include "support/memory_platform.h"
#include "table/dbf_header.h"
#include "table/work_area.h"

namespace korvide::fuzz {
namespace {

using table::kDbfHeaderBytes;
using table::kDescriptorBytes;

void check_row(const table::FieldRow& row, std::span<const std::uint8_t> slot,
               const table::TableKind& kind) {
  require(row.name.size() <= 10, "field name longer than 10 bytes");
  for (char c : row.name) {
    require(c != '\0' && c != ' ', "field name holds a NUL or a blank");
    require(!(c >= 'a' && c <= 'z'), "field name not in upper case");
  }
  require(row.type == static_cast<char>(slot[11]), "type letter not taken from byte 11");
  if (row.type == 'C')
    require(row.width == (slot[16] | (slot[17] << 8)), "C width is not bytes 16-17");
  if (row.type == 'M')
    require(row.width == (kind.visual ? slot[16] : 10), "M width is not the kind's");
  if (row.type != 'N' && row.type != 'F') require(row.decimals == 0, "decimals outside N and F");
}

table::DescriptorScan check_scan(std::span<const std::uint8_t> file,
                                 const table::DbfHeader& header) {
  const std::size_t slots = table::descriptor_slots(header);
  const std::size_t expected_slots =
      header.header_length < kDbfHeaderBytes
          ? 0
          : (header.header_length - kDbfHeaderBytes) / kDescriptorBytes;
  require(slots == expected_slots, "descriptor slots do not follow the header length");

  // The open reads exactly the slots the header promises, or what is there.
  std::span<const std::uint8_t> area = file.subspan(kDbfHeaderBytes);
  if (area.size() > slots * kDescriptorBytes) area = area.first(slots * kDescriptorBytes);
  const table::TableKind kind = table::table_kind(header.version).value_or(table::TableKind{});
  table::DescriptorScan scan = table::scan_descriptors(area, slots, kind);
  const std::size_t n = scan.fields.size();
  require(n <= slots, "more fields than slots");
  require(n * kDescriptorBytes <= area.size(), "a field read from beyond the bytes given");
  for (std::size_t i = 0; i < n; ++i)
    check_row(scan.fields[i], area.subspan(i * kDescriptorBytes, kDescriptorBytes), kind);
  if (scan.truncated) {
    require(n < slots && area.size() < (n + 1) * kDescriptorBytes,
            "truncation reported for a whole slot");
  } else if (n < slots) {
    require(n * kDescriptorBytes < area.size() &&
                area[n * kDescriptorBytes] == table::kDescriptorTerminator,
            "scan stopped before the slots ran out without a terminator");
  }
  return scan;
}

void open_under(const std::string& driver, const std::string& bytes,
                const table::DescriptorScan& scan, const std::optional<table::DbfHeader>& header) {
  testing::MemoryPlatform memory;
  memory.files.put("T.DBF", bytes);
  memory.files.put("T.FPT", std::string(512, '\0'));
  memory.files.put("T.DBT", std::string(512, '\0'));
  memory.files.clear_events();
  failure::FailureReport report(memory.platform());
  table::WorkArea area(memory.files, report);
  bool ended = false;
  try {
    area.TABLE_OPEN(driver, "T");
  } catch (const base::RunEnded& end) {
    require(end.exit_code == 1, "the failure report ended the run with a code other than 1");
    ended = true;
  }
  require(memory.files.contents("T.DBF") == bytes, "the table file changed");
  for (const testing::FileEvent& e : memory.files.events()) {
    require(e.kind == testing::FileEvent::Kind::OpenShared,
            "opening a table created, wrote, renamed or erased");
  }
  if (ended || area.TABLE_ALIAS().empty()) return;

  // Open: the figures are the header's and the fields the scan's.
  require(header.has_value(), "a table without a whole header was opened");
  require(!scan.truncated, "a table with a cut descriptor was opened");
  require(table::table_kind(header->version).has_value(), "a table of no known kind was opened");
  require(area.TABLE_VERSION() == header->version, "the open table's version is not byte 0");
  const std::string_view memo = *table::memo_extension(*header);
  require(area.MEMO_FILE() == (memo.empty() ? std::string() : "T" + std::string(memo)),
          "the memo file opened is not the kind's");
  for (const table::FieldRow& row : scan.fields)
    require(table::known_type(row.type), "a field of an unknown letter was opened");
  require(area.HEADER_SIZE() == header->header_length, "header size differs from bytes 8-9");
  require(area.RECORD_SIZE() == header->record_length, "record size differs from bytes 10-11");
  // A character field's two width bytes are one 16-bit width only when the
  // widths then add up to the record size less one; else the low byte is
  // the width and the high one the decimals.
  std::vector<table::FieldRow> expected = scan.fields;
  std::uint64_t wide = 1;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::size_t slot = kDbfHeaderBytes + i * kDescriptorBytes;
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(bytes[slot + at]); };
    wide += byte(16) + (expected[i].type == 'C' ? byte(17) << 8 : 0);
  }
  if (wide != header->record_length) {
    for (table::FieldRow& f : expected) {
      if (f.type != 'C') continue;
      f.decimals = static_cast<std::uint8_t>(f.width >> 8);
      f.width = static_cast<std::uint16_t>(f.width & 0xFF);
    }
  }
  require(area.FIELD_LIST() == expected, "the open table's fields differ from the descriptors");
  const std::uint64_t count = area.RECORD_COUNT();
  if (header->record_length == 0 || bytes.size() < header->header_length) {
    require(count == 0, "records counted where none fit");
  } else {
    require(count == (bytes.size() - header->header_length) / header->record_length,
            "record count is not what the file length holds");
  }
}

}  // namespace

int fuzz_dbf_header(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  const std::optional<table::DbfHeader> header = table::parse_dbf_header(file);
  require(header.has_value() == (size >= kDbfHeaderBytes),
          "header parsed from fewer than 32 bytes, or refused");
  table::DescriptorScan scan;
  if (header) {
    require(header->version == data[0], "version is not byte 0");
    require(header->header_length == (data[8] | (data[9] << 8)), "header length is not bytes 8-9");
    scan = check_scan(file, *header);
  }
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  open_under("DBFCDX", bytes, scan, header);
  open_under("DBFNTX", bytes, scan, header);
  return 0;
}

}  // namespace korvide::fuzz

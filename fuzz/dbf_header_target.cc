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

// Holds one decoded row against its raw bytes, so `slot` must be that row's own descriptor and
// `kind` the one it was decoded with.
void check_row(const table::FieldRow& row, std::span<const std::uint8_t> slot,
               const table::TableKind& kind) {
  const table::Geometry& g = kind.geometry;
  require(row.name.size() <= g.name_bytes, "field name longer than the kind's name bytes");
  for (char c : row.name) {
    require(c != '\0', "field name holds a NUL");
    if (g.names_as_stored) continue;
    require(c != ' ', "field name holds a blank");
    require(!(c >= 'a' && c <= 'z'), "field name not in upper case");
  }
  require(row.type == static_cast<char>(slot[g.type_at]), "type letter not taken from its byte");
  const std::uint8_t width = slot[g.width_at];
  // The low width byte comes first: 0x2C and 0x01 give 44 + 256 = 300 where the kind has wide
  // character widths, and 44 where it has not.
  if (row.type == 'C') {
    require(row.width == (g.wide_character_width ? width | (slot[g.width_at + 1] << 8) : width),
            "C width is not the kind's width bytes");
  }
  // Outside the Visual type set a memo field must come out 10 wide, whatever its width byte holds.
  if (row.type == 'M') {
    require(row.width == (kind.types == table::TypeSet::Visual ? width : 10),
            "M width is not the kind's");
  }
  if (row.type != 'N' && row.type != 'F') require(row.decimals == 0, "decimals outside N and F");
}

// Checks that the scan ended for a reason the bytes bear out: slots used up, terminator met or
// bytes run out. The file must hold the kind's whole fixed header, because the subspan below
// starts past it; check_as sees to that.
table::DescriptorScan check_scan(std::span<const std::uint8_t> file, const table::DbfHeader& header,
                                 const table::TableKind& kind) {
  const table::Geometry& g = kind.geometry;
  const std::size_t slots = table::descriptor_slots(header, kind);
  // With a fixed part and descriptors of 32 bytes each, a header length of 97 gives (97 - 32) / 32
  // = 2 slots and one byte over. A length below the fixed part gives none.
  const std::size_t expected_slots =
      header.header_length < g.header_bytes
          ? 0
          : (header.header_length - g.header_bytes) / g.descriptor_bytes;
  require(slots == expected_slots, "descriptor slots do not follow the header length");

  // The open reads exactly the slots the header promises, or what is there.
  std::span<const std::uint8_t> area = file.subspan(g.header_bytes);
  if (area.size() > slots * g.descriptor_bytes) area = area.first(slots * g.descriptor_bytes);
  table::DescriptorScan scan = table::scan_descriptors(area, slots, kind);
  const std::size_t n = scan.fields.size();
  require(n <= slots, "more fields than slots");
  // This has to hold before the loop cuts n whole descriptors out of the area.
  require(n * g.descriptor_bytes <= area.size(), "a field read from beyond the bytes given");
  for (std::size_t i = 0; i < n; ++i) {
    check_row(scan.fields[i], area.subspan(i * g.descriptor_bytes, g.descriptor_bytes), kind);
  }
  // Given 70 bytes for 3 slots of 32, two fields are whole and the third is cut, as 70 < 96. Bytes
  // that end exactly on a slot boundary with no terminator, such as 64 here, count as truncated
  // too.
  if (scan.truncated) {
    require(n < slots && area.size() < (n + 1) * g.descriptor_bytes,
            "truncation reported for a whole slot");
  } else if (n < slots) {
    require(n * g.descriptor_bytes < area.size() && area[n * g.descriptor_bytes] == g.terminator,
            "scan stopped before the slots ran out without a terminator");
  }
  return scan;
}

// The header and descriptors as a table of `kind` has them, whichever kind
// the bytes are, so that every kind's layout meets every input.
std::optional<table::DbfHeader> check_as(std::span<const std::uint8_t> file,
                                         const table::TableKind& kind,
                                         table::DescriptorScan& scan) {
  const table::Geometry& g = kind.geometry;
  const std::optional<table::DbfHeader> header = table::parse_dbf_header(file, kind);
  // Size alone decides, in both directions: enough bytes must give a header, however odd their
  // values.
  require(header.has_value() == (file.size() >= g.header_bytes),
          "header parsed from fewer bytes than its fixed part, or refused");
  // `scan` is left as the caller passed it when there is no header.
  if (!header) return header;
  require(header->version == file[0], "version is not byte 0");
  const std::size_t at = g.header.header_length_at;
  if (at != table::kNotStored) {
    require(header->header_length == (file[at] | (file[at + 1] << 8)),
            "header length is not the kind's bytes");
  }
  scan = check_scan(file, *header, kind);
  return header;
}

// Opens the bytes as table T and compares the open table with what the pure functions found.
// `scan` and `header` must be the results for `kind`; when `kind` is null, the table has to be
// refused.
void open_under(const std::string& driver, const std::string& bytes, const table::TableKind* kind,
                const table::DescriptorScan& scan, const std::optional<table::DbfHeader>& header) {
  testing::MemoryPlatform memory;
  memory.files.put("T.DBF", bytes);
  // Both memo files exist, so that a table wanting one is not refused merely because it is absent.
  memory.files.put("T.FPT", std::string(512, '\0'));
  memory.files.put("T.DBT", std::string(512, '\0'));
  // The event check below allows nothing but OpenShared, so anything recorded before the open is
  // dropped.
  memory.calls.clear_events();
  failure::FailureReport report(memory.platform());
  table::WorkArea area(memory.calls, report);
  bool ended = false;
  try {
    area.TABLE_OPEN(driver, "T");
  } catch (const base::RunEnded& end) {
    require(end.exit_code == 1, "the failure report ended the run with a code other than 1");
    ended = true;
  }
  require(memory.files.contents("T.DBF") == bytes, "the table file changed");
  for (const testing::FileEvent& e : memory.calls.events()) {
    require(e.kind == testing::FileEvent::Kind::OpenShared,
            "opening a table created, wrote, renamed or erased");
  }
  // A refusal shows as RunEnded or as an empty alias; the checks above hold for it too, but there
  // is no open table to compare.
  if (ended || area.TABLE_ALIAS().empty()) return;

  // Open: the figures are the header's and the fields the scan's.
  require(kind != nullptr, "a table of no known kind was opened");
  require(header.has_value(), "a table without a whole header was opened");
  require(!scan.truncated, "a table with a cut descriptor was opened");
  require(area.TABLE_KIND() == kind, "the open table's kind is not the one its bytes show");
  require(area.table_detail()->header.version == header->version,
          "the open table's version is not byte 0");
  const std::string_view memo = table::memo_extension(*kind, header->table_flags);
  require(area.MEMO_FILE() == (memo.empty() ? std::string() : "T" + std::string(memo)),
          "the memo file opened is not the kind's");
  for (const table::FieldRow& row : scan.fields)
    require(table::known_type(*kind, row.type), "a field of a letter not its kind's was opened");
  require(area.HEADER_SIZE() == header->header_length, "header size differs from bytes 8-9");
  require(area.RECORD_SIZE() == header->record_length, "record size differs from bytes 10-11");
  // A character field's two width bytes are one 16-bit width only when the
  // widths then add up to the record size less one; else the low byte is
  // the width and the high one the decimals.
  const table::Geometry& g = kind->geometry;
  std::vector<table::FieldRow> expected = scan.fields;
  // The 1 is the deletion mark ahead of the fields. A lone C field with width bytes 0x2C and 0x01
  // brings the sum to 301: a record length of 301 keeps the width at 300, while one of 45 makes it
  // width 44 with 1 decimal.
  std::uint64_t wide = 1;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const std::size_t slot = g.header_bytes + i * g.descriptor_bytes + g.width_at;
    const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(bytes[slot + at]); };
    const bool two = g.wide_character_width && expected[i].type == 'C';
    wide += byte(0) + (two ? byte(1) << 8 : 0);
  }
  if (g.wide_character_width && wide != header->record_length) {
    for (table::FieldRow& f : expected) {
      if (f.type != 'C') continue;
      f.decimals = static_cast<std::uint8_t>(f.width >> 8);
      f.width = static_cast<std::uint16_t>(f.width & 0xFF);
    }
  }
  require(area.FIELD_LIST() == expected, "the open table's fields differ from the descriptors");
  const std::uint64_t count = area.RECORD_COUNT();
  // A zero record length must be caught before the division. Otherwise the file's length decides:
  // 1,100 bytes with a header of 97 and records of 10 give 1,003 / 10 = 100, the last 3 bytes
  // being no record.
  if (header->record_length == 0 || bytes.size() < header->header_length) {
    require(count == 0, "records counted where none fit");
  } else {
    require(count == (bytes.size() - header->header_length) / header->record_length,
            "record count is not what the file length holds");
  }
}

}  // namespace

// Every kind's layout is checked against the input, but only the recognised kind's header and scan
// go on to the opens. With no kind recognised both stay empty.
int fuzz_dbf_header(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> file(data, size);
  table::DescriptorScan scan;
  std::optional<table::DbfHeader> header;
  const table::TableKind* kind = table::recognise_kind(file, size);
  for (const table::TableKind& each : table::table_kinds()) {
    table::DescriptorScan each_scan;
    std::optional<table::DbfHeader> each_header = check_as(file, each, each_scan);
    // Kinds are matched by address, so recognise_kind must point into table_kinds() and the loop
    // must take references; a copy would match nothing.
    if (&each != kind) continue;
    header = std::move(each_header);
    scan = std::move(each_scan);
  }
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  open_under("DBFCDX", bytes, kind, scan, header);
  open_under("DBFNTX", bytes, kind, scan, header);
  return 0;
}

}  // namespace korvide::fuzz

/*
 * Assembles a DBF table in memory from settings gathered by chained setters, then stores it in a
 * MemoryFileSystem or on the host disk, with a memo file beside it when one is due. The setters
 * only record values, so their order does not matter, except that fields are laid out in the order
 * they were added. bytes() turns the settings into the file and fills in the count and lengths
 * with the same dbf_damage functions that tests use on a finished table. Building is const, so one
 * builder can produce several files.
 */
#include "support/dbf_builder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "support/byte_fields.h"
#include "support/memory_platform.h"

namespace korvide::testing {
namespace {

// A dot counts as an extension only after the last separator: "A.B/CUST" becomes "A.B/CUST.DBF",
// while "CUST.TBL" stays as it is.
std::string with_dbf_extension(const std::string& path) {
  std::size_t sep = path.find_last_of("\\/:");
  std::size_t dot = path.rfind('.');
  bool has_ext = dot != std::string::npos && (sep == std::string::npos || dot > sep);
  return has_ext ? path : path + ".DBF";
}

std::string replace_extension(const std::string& path, const std::string& ext) {
  std::size_t sep = path.find_last_of("\\/:");
  std::size_t dot = path.rfind('.');
  bool has_ext = dot != std::string::npos && (sep == std::string::npos || dot > sep);
  return (has_ext ? path.substr(0, dot) : path) + ext;
}

void write_host(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so this one check reports it too.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

DbfBuilder& DbfBuilder::version(std::uint8_t v) {
  version_ = v;
  return *this;
}

DbfBuilder& DbfBuilder::field(std::string name, char type, std::uint16_t width,
                              std::uint8_t decimals) {
  fields_.push_back(DbfFieldSpec{std::move(name), type, width, decimals});
  return *this;
}

DbfBuilder& DbfBuilder::header_length(std::uint16_t length, std::uint8_t fill) {
  header_length_ = length;
  header_fill_ = fill;
  return *this;
}

DbfBuilder& DbfBuilder::record_length(std::uint16_t length) {
  record_length_ = length;
  return *this;
}

DbfBuilder& DbfBuilder::records(std::uint32_t count) {
  records_ = count;
  return *this;
}

DbfBuilder& DbfBuilder::stored_count(std::uint32_t count) {
  stored_count_ = count;
  return *this;
}

DbfBuilder& DbfBuilder::eof_marker(bool present) {
  eof_marker_ = present;
  return *this;
}

DbfBuilder& DbfBuilder::memo(bool present) {
  memo_ = present;
  return *this;
}

DbfBuilder& DbfBuilder::table_flags(std::uint8_t flags) {
  table_flags_ = flags;
  return *this;
}

namespace {
bool dbt_version(std::uint8_t v) { return v == 0x83 || v == 0x8B || v == 0xCB; }
bool visual_version(std::uint8_t v) { return v >= 0x30 && v <= 0x32; }
}  // namespace

// An explicit memo() wins over everything else. After that, versions 0x30 to 0x32 go by the table
// flag alone, and the others by the version byte: 0x83 has a memo, the default 0x03 has none.
bool DbfBuilder::writes_memo() const {
  if (memo_) return *memo_;
  if (visual_version(version_)) return (table_flags_ & 0x02) != 0;
  return dbt_version(version_) || version_ == 0xF5 || version_ == 0xF6;
}

std::string DbfBuilder::memo_extension() const { return dbt_version(version_) ? ".DBT" : ".FPT"; }

std::string DbfBuilder::memo_bytes() const {
  // The memo is a bare 512-byte header with no memo text. Version picks the layout by the same
  // test as memo_extension(), so name and content agree.
  std::string memo(512, '\0');
  if (dbt_version(version_)) {
    memo[0] = 1;  // next free block, little-endian
  } else {
    memo[3] = 8;   // next free block, big-endian: after the 512-byte header in 64-byte blocks
    memo[7] = 64;  // block size, big-endian
  }
  return memo;
}

std::string DbfBuilder::bytes() const {
  std::string file(32, '\0');
  std::size_t data_width = 0;
  for (const DbfFieldSpec& f : fields_) {
    std::string slot(32, '\0');
    // Both counts are cut to 11, so the slot keeps its 32 bytes. A name of 11 bytes or more leaves
    // no NUL behind it.
    slot.replace(0, std::min<std::size_t>(f.name.size(), 11), f.name.substr(0, 11));
    slot[11] = f.type;
    slot[16] = static_cast<char>(f.width & 0xFF);
    slot[17] = static_cast<char>(f.type == 'C' ? f.width >> 8 : f.decimals);
    // A C field keeps its width in both bytes and ignores decimals: width 300 is 0x012C, stored as
    // 2C then 01.
    file += slot;
    // Counts the width as the descriptor can express it, so a non-C field given 300 adds only 44.
    data_width += f.type == 'C' ? f.width : (f.width & 0xFF);
  }
  file.push_back('\x0D');
  std::uint16_t header = header_length_.value_or(static_cast<std::uint16_t>(file.size()));
  // The fixed 32 bytes are always written, even under a header length
  // that claims fewer.
  file.resize(std::max<std::size_t>(header, 32), static_cast<char>(header_fill_));
  std::uint16_t record = record_length_.value_or(static_cast<std::uint16_t>(1 + data_width));

  file[0] = static_cast<char>(version_);
  file[28] = static_cast<char>(table_flags_);
  file[1] = 96;  // last update 1996-03-15
  file[2] = 3;
  file[3] = 15;
  std::string out = file;
  // Only the claim in the header follows stored_count(); the number of records written below stays
  // records_.
  dbf_damage::stored_count(out, stored_count_.value_or(records_));
  dbf_damage::header_length(out, header);
  dbf_damage::record_length(out, record);
  // An overridden record length changes the bytes written too: 3 records of 11 add 33 blanks. The
  // blank in the first byte of a record marks it as not deleted.
  out.append(static_cast<std::size_t>(records_) * record, ' ');
  if (eof_marker_) out.push_back('\x1A');
  return out;
}

std::string DbfBuilder::put(MemoryFileSystem& files, const std::string& path) const {
  // The extension is settled first, so the memo name is made by swapping it: "CUST" gives CUST.DBF
  // and, for version 0x83, CUST.DBT.
  std::string table = with_dbf_extension(path);
  files.put(table, bytes());
  if (writes_memo()) files.put(replace_extension(table, memo_extension()), memo_bytes());
  return table;
}

std::string DbfBuilder::write(const std::string& path) const {
  std::string table = with_dbf_extension(path);
  write_host(table, bytes());
  if (writes_memo()) write_host(replace_extension(table, memo_extension()), memo_bytes());
  return table;
}

namespace dbf_damage {

void version(std::string& file, std::uint8_t value) { put_u8(file, kVersion, value); }
void header_length(std::string& file, std::uint16_t value) {
  put_u16le(file, kHeaderLength, value);
}
void record_length(std::string& file, std::uint16_t value) {
  put_u16le(file, kRecordLength, value);
}
void stored_count(std::string& file, std::uint32_t value) { put_u32le(file, kStoredCount, value); }

void field_type(std::string& file, std::size_t field, char type) {
  // Fields count from 0: descriptor(1) is 64, so the second field's type is at byte 75.
  put_u8(file, descriptor(field) + 11, static_cast<std::uint8_t>(type));
}

void field_name(std::string& file, std::size_t field, std::string_view name) {
  // Rewrites all 11 bytes, so nothing of a longer old name remains.
  for (std::size_t i = 0; i < 11; ++i)
    put_u8(file, descriptor(field) + i, i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
}

// Both bytes are written whatever the type is; for a C field the decimals argument therefore
// becomes the high byte of the width.
void field_size(std::string& file, std::size_t field, std::uint8_t width, std::uint8_t decimals) {
  put_u8(file, descriptor(field) + 16, width);
  put_u8(file, descriptor(field) + 17, decimals);
}

void truncate(std::string& file, std::size_t length) {
  if (file.size() > length) file.resize(length);
}

}  // namespace dbf_damage
}  // namespace korvide::testing

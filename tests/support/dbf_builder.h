// Builds real DBF tables (and their memo files) for tests, and damages a
// built file one header field at a time. Every figure the builder would
// derive (header length, record length, stored count) can be overridden, so
// a fixture can lie in exactly one place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvide::testing {

class MemoryFileSystem;

struct DbfFieldSpec {
  std::string name;  // stored as given (any case), NUL-padded to 11 bytes
  char type = 'C';
  std::uint16_t width = 0;  // C: bytes 16 and 17; every other type: byte 16 only
  std::uint8_t decimals = 0;
};

class DbfBuilder {
 public:
  DbfBuilder& version(std::uint8_t v);
  // Appends a field descriptor.
  DbfBuilder& field(std::string name, char type, std::uint16_t width, std::uint8_t decimals = 0);
  // Default 32 + 32 per field + 1 (the terminator). Shorter cuts the
  // descriptors (the fixed 32 bytes always stay); longer pads after the
  // terminator with `fill`.
  DbfBuilder& header_length(std::uint16_t length, std::uint8_t fill = 0);
  // Default 1 (the deletion flag) + the widths of the fields.
  DbfBuilder& record_length(std::uint16_t length);
  // Records written after the header, blank-filled.
  DbfBuilder& records(std::uint32_t count);
  // The count in bytes 4 to 7; default the number of records written.
  DbfBuilder& stored_count(std::uint32_t count);
  // A trailing 0x1A after the records (default on).
  DbfBuilder& eof_marker(bool present);
  // Byte 28 (default 0); bit 0x02 gives a Visual FoxPro table a memo file.
  DbfBuilder& table_flags(std::uint8_t flags);
  // Whether put() writes a memo file; default: when the version byte is one
  // that has a memo (0x83, 0x8B, 0xCB, 0xF5, 0xF6; 0x30 to 0x32 with the
  // table flag 0x02).
  DbfBuilder& memo(bool present);

  std::string bytes() const;
  // ".DBT" for the versions 0x83, 0x8B and 0xCB, else ".FPT".
  std::string memo_extension() const;
  std::string memo_bytes() const;
  bool writes_memo() const;

  // Puts the table at `path` (".DBF" added when it has no extension) and,
  // when writes_memo(), the memo file beside it. Returns the table's path.
  std::string put(MemoryFileSystem& files, const std::string& path) const;
  // The same on the host file system.
  std::string write(const std::string& path) const;

 private:
  std::uint8_t version_ = 0x03;
  std::uint8_t table_flags_ = 0;
  std::vector<DbfFieldSpec> fields_;
  std::optional<std::uint16_t> header_length_;
  std::uint8_t header_fill_ = 0;
  std::optional<std::uint16_t> record_length_;
  std::uint32_t records_ = 0;
  std::optional<std::uint32_t> stored_count_;
  bool eof_marker_ = true;
  std::optional<bool> memo_;
};

// Damage applied to the bytes of a built table, one field of the file each.
namespace dbf_damage {
inline constexpr std::size_t kVersion = 0;
inline constexpr std::size_t kStoredCount = 4;
inline constexpr std::size_t kHeaderLength = 8;
inline constexpr std::size_t kRecordLength = 10;
constexpr std::size_t descriptor(std::size_t field) { return 32 + 32 * field; }

void version(std::string& file, std::uint8_t value);
void header_length(std::string& file, std::uint16_t value);
void record_length(std::string& file, std::uint16_t value);
void stored_count(std::string& file, std::uint32_t value);
// The type letter of a field's descriptor (byte 11).
void field_type(std::string& file, std::size_t field, char type);
// The 11 name bytes of a field's descriptor, NUL-padded.
void field_name(std::string& file, std::size_t field, std::string_view name);
// Bytes 16 and 17 of a field's descriptor.
void field_size(std::string& file, std::size_t field, std::uint8_t width, std::uint8_t decimals);
// Cuts the file to `length` bytes (no-op when already shorter).
void truncate(std::string& file, std::size_t length);
}  // namespace dbf_damage

}  // namespace korvide::testing

// The warnings of one table: what its files tell that a reader of the
// listing should know (a held index, a missing container) and what does not
// add up in its header, fields and keys. One list per table, which the run
// writes as NOTE lines and the structure document carries as its
// `warnings` member, so that each is told once and alike in both.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/record_scan.h"
#include "table/work_area.h"

namespace korvide::report {

// The codes are part of the structure document: they never change meaning.
namespace warning_code {
inline constexpr std::string_view kIndexHeld = "index_held";
inline constexpr std::string_view kIndexUnreadable = "index_unreadable";
inline constexpr std::string_view kContainerMissing = "container_missing";
inline constexpr std::string_view kContainerDamaged = "container_damaged";
inline constexpr std::string_view kContainerUnlisted = "container_unlisted";
inline constexpr std::string_view kRecordCount = "record_count";
inline constexpr std::string_view kRecordSize = "record_size";
inline constexpr std::string_view kHeaderSize = "header_size";
inline constexpr std::string_view kDuplicateField = "duplicate_field";
inline constexpr std::string_view kKeyFieldMissing = "key_field_missing";
inline constexpr std::string_view kKeyOtherTable = "key_other_table";
inline constexpr std::string_view kMemoFileMissing = "memo_file_missing";
inline constexpr std::string_view kMemoFieldWithoutMemo = "memo_field_without_memo";
inline constexpr std::string_view kProductionIndexMissing = "production_index_missing";
inline constexpr std::string_view kDeletedRecords = "deleted_records";
inline constexpr std::string_view kLastRecordCut = "last_record_cut";
}  // namespace warning_code

struct Warning {
  std::string code;  // one of warning_code
  std::string text;  // one line, without "NOTE: "
  // A notice of the table's files, which the console has always shown in
  // every form; the other warnings are NOTE lines of the text forms only.
  bool file_notice = false;
  friend bool operator==(const Warning&, const Warning&) = default;
};

class TableWarnings {
 public:
  // Every piece of the program that finds something to tell of a table's
  // files adds it here, and only here: the same code and text come once.
  void add_file_notice(std::string_view code, std::string text);
  // A finding in the table's header, fields or keys.
  void add_finding(std::string_view code, std::string text);

  const std::vector<Warning>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

 private:
  void add(Warning warning);
  std::vector<Warning> entries_;
};

// What can be told of an open table from its header, its field descriptors
// and its orders, without reading a record: the record count against the
// file's length, the widths against the record size, the header length
// against the descriptors, duplicate field names, keys and FOR conditions
// that name fields the table lacks or fields of another table, memo fields
// without a memo file.
struct KeyFieldNames {
  std::vector<std::string> long_names;  // the fields' long names, where a container gives them
  bool unknown = false;                 // the table has a container that could not be read
};
void add_structure_findings(TableWarnings& warnings, table::WorkArea& table,
                            const KeyFieldNames& long_names);

// What a read of the records found: deleted records, a last record cut short.
void add_record_findings(TableWarnings& warnings, const std::string& table_file,
                         const table::RecordScan& scan);

}  // namespace korvide::report

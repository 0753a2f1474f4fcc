// The one work area: the open table, its attached index files and orders.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "failure/failure_report.h"
#include "platform/file_system.h"
#include "table/dbf_header.h"
#include "table/field_row.h"
#include "table/index_reader.h"
#include "table/key_normal.h"
#include "table/record_scan.h"
#include "table/table_extras.h"
#include "table/table_kind.h"

namespace korvide::table {

class WorkArea {
 public:
  WorkArea(platform::FileSystem& files, failure::FailureReport& report);
  ~WorkArea();

  // The procedures that may raise a failure take the line of their call,
  // for the call trace.
  void TABLE_OPEN(const std::string& driver, const std::string& name,
                  base::SourceLine called_from = base::SourceLine::current());
  bool OPEN_FAILED() const;
  // The index files left out since the table was opened because another
  // program holds them, by the names they were opened under.
  const std::vector<std::string>& held_indexes() const;
  // The memo file the table's kind calls for, by the name it was looked for
  // under, when there is no such file: the table is open without it. Empty
  // otherwise.
  std::string missing_memo() const;
  // The production index (TABLE.MDX) the header says belongs to the table,
  // when no structural index was attached; empty otherwise.
  std::string missing_production_index() const;
  // The index files that opened but could not be read as indexes and that
  // Default left out, each asked about once, with the reader's reason.
  struct IndexProblem {
    std::string file;  // the name it was opened by
    std::string reason;
  };
  const std::vector<IndexProblem>& index_problems() const;
  bool ORDER_ADD(const std::string& name,
                 base::SourceLine called_from = base::SourceLine::current());
  std::string ORDER_KEY(long order = 0, base::SourceLine called_from = base::SourceLine::current());
  std::string ORDER_SELECT(long order, base::SourceLine called_from = base::SourceLine::current());
  std::string ORDER_NAME(base::SourceLine called_from = base::SourceLine::current());
  std::uint32_t RECORD_SIZE();
  std::uint32_t HEADER_SIZE();
  std::uint32_t RECORD_COUNT();
  std::vector<FieldRow> FIELD_LIST();
  std::string TABLE_ALIAS();
  // The open table's kind, found by the open from the table's first bytes;
  // none while no table is open.
  const TableKind* TABLE_KIND() const;
  // The memo file opened with the table, as its name was given to the open;
  // empty when the table has none or no table is open.
  std::string MEMO_FILE() const;

  // What the structure document tells beyond the listing; none while no
  // table is open.
  struct TableDetail {
    DbfHeader header;
    const TableKind& kind;
    std::string file;          // the name the table was opened by
    std::string memo_file;     // the name its memo file was opened by; empty without one
    std::string memo_missing;  // the memo file looked for and not found; empty otherwise
    // Per field: where a character field's width bytes read two ways, the
    // width of the reading not taken (table/width_rule.h).
    std::vector<std::optional<std::uint16_t>> other_widths;
    bool production_index = false;  // the header marks a production MDX
  };
  std::optional<TableDetail> table_detail() const;
  // Of an order from 1 to the number of orders; none for any other number.
  struct OrderDetail {
    std::optional<std::string> for_expression;  // as stored
    bool unique = false;
    bool descending = false;
    std::string file;       // the name its index file was opened by, directory part included
    std::string_view kind;  // the format its reader read (index_format.h): "CDX", "MDX", ...
    bool named_after_file = false;  // the order name is the file's name, not a stored text
    std::string key_stored;         // the key as stored, trailing blanks and NULs removed
    bool candidate = false;
    bool nullable_key = false;
    KeyType key_type = KeyType::Unknown;  // where the format keeps it (NDX, MDX)
  };
  std::optional<OrderDetail> order_detail(long order) const;
  // Of an order from 1 to the number of orders: its name and key as
  // ORDER_NAME and ORDER_KEY give them, but with letters raised only where
  // `page` reads ASCII characters, for the forms that decode them by it; a
  // pair of a double-byte page keeps the bytes stored. None for any other
  // number.
  std::optional<ReportedOrder> order_texts(long order, text::CodePage page) const;
  // Field flags, the container link and the memo file's figures, read from
  // the open files when asked; none while no table is open.
  std::optional<TableExtras> table_extras() const;
  // Reads the open table's records (record_scan.h); none while no table is
  // open.
  std::optional<RecordScan> scan_records() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace korvide::table

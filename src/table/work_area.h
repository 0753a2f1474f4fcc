// The one work area: the open table, its attached index files and orders.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure_report.h"
#include "platform/file_system.h"
#include "table/field_row.h"

namespace korvide::table {

class WorkArea {
 public:
  WorkArea(platform::FileSystem& files, platform::FailureReport& report);
  ~WorkArea();

  // The procedures that may raise a failure take the line of their call,
  // for the call trace.
  void TABLE_OPEN(const std::string& driver, const std::string& name,
                  platform::SourceLine called_from = platform::SourceLine::current());
  bool OPEN_FAILED() const;
  // The index files left out since the table was opened because another
  // program holds them, by the names they were opened under.
  const std::vector<std::string>& held_indexes() const;
  bool ORDER_ADD(const std::string& name,
                 platform::SourceLine called_from = platform::SourceLine::current());
  std::string ORDER_KEY(long order = 0,
                        platform::SourceLine called_from = platform::SourceLine::current());
  std::string ORDER_SELECT(long order,
                           platform::SourceLine called_from = platform::SourceLine::current());
  std::string ORDER_NAME(platform::SourceLine called_from = platform::SourceLine::current());
  std::uint32_t RECORD_SIZE();
  std::uint32_t HEADER_SIZE();
  std::uint32_t RECORD_COUNT();
  std::vector<FieldRow> FIELD_LIST();
  std::string TABLE_ALIAS();
  // The open table's version byte, which names its kind (table_kind in
  // dbf_header.h); no value while no table is open.
  std::optional<std::uint8_t> TABLE_VERSION() const;
  // The memo file opened with the table, as its name was given to the open;
  // empty when the table has none or no table is open.
  std::string MEMO_FILE() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace korvide::table

// Pieces of a listing page drawn on their own into a list file in memory,
// with the run state set by hand: no table is open unless a test opens one
// through `area_`.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failure/failure_report.h"
#include "output/print_device.h"
#include "report/list_dbf.h"
#include "support/cp437.h"
#include "support/memory_platform.h"
#include "table/run_state.h"
#include "table/table_files.h"
#include "table/work_area.h"

namespace korvide::testing {

class PagePieces : public ::testing::Test {
 protected:
  void SetUp() override {
    out_.DEVICE_SELECT("PRINT");
    out_.LIST_FILE_OPEN("OUT.STR");
  }
  std::string bytes() {
    out_.hand_over();
    return mp_.files.contents("OUT.STR").value_or("<no list file>");
  }
  static std::string rows_of(const std::vector<std::string>& rows) {
    std::string out;
    for (const std::string& row : rows) out += (out.empty() ? "" : "\r\n") + to_cp437(row);
    return out;
  }

  MemoryPlatform mp_;
  failure::FailureReport failures_{mp_.platform()};
  table::RunState state_;
  table::WorkArea area_{mp_.files, failures_};
  output::PrintDevice out_{mp_.platform(), failures_, table::table_family_extensions()};
  report::Report r_{state_, area_, out_, mp_.files, &failures_};
};

}  // namespace korvide::testing

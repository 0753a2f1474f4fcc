// Pieces of a listing page drawn on their own into a list file in memory,
// with the run state set by hand: no table is open unless a test opens one
// through `area_`.
#pragma once

#include <gtest/gtest.h>

#include <memory>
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
    list_file_ = mp_.files.create("OUT.STR").file;
    out_.use_list_file(list_file_.get(), "OUT.STR");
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
  table::WorkArea area_{mp_.calls, failures_};
  output::PrintDevice out_{mp_.platform(), failures_};
  std::unique_ptr<platform::File> list_file_;
  report::Report r_{state_, area_, out_, mp_.calls, &failures_};
};

}  // namespace korvide::testing

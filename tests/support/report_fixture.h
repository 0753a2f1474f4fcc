// Runs the structure listing on the in-memory platform: a table (and its
// structural CDX) is built, opened as the program opens it, and listed to a
// list file whose bytes the test then compares.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "failure/failure_report.h"
#include "output/print_device.h"
#include "report/list_dbf.h"
#include "support/cdx_builder.h"
#include "support/dbf_builder.h"
#include "support/memory_platform.h"
#include "table/run_state.h"
#include "table/table_files.h"
#include "table/work_area.h"

namespace korvide::testing {

struct Tag {
  std::string name;
  std::string key;
};

struct TableFixture {
  std::string name;  // the table's base name, which becomes its alias
  DbfBuilder dbf;
  std::vector<Tag> tags;  // the structural CDX; none writes no CDX
  platform::Date date{1996, 10, 1};
  std::string time = "00:30:00";
};

class ReportRun {
 public:
  explicit ReportRun(const TableFixture& fixture) : name_(fixture.name) {
    mp_.files.put(fixture.name + ".DBF", fixture.dbf.bytes(), fixture.date, fixture.time);
    if (!fixture.tags.empty()) {
      CdxBuilder cdx;
      for (const Tag& tag : fixture.tags) cdx.tag(tag.name, tag.key);
      mp_.files.put(fixture.name + ".CDX", cdx.build(), fixture.date, fixture.time);
    }
  }

  // The list file LIST_DBF writes for the table.
  std::string list() {
    draw(name_ + ".STR");
    return mp_.files.contents(name_ + ".STR").value_or("<no list file>");
  }

  // The bytes LIST_DBF writes on a standard output that is a terminal.
  std::string list_to_terminal() {
    mp_.platform().printer_kind = platform::StreamKind::Terminal;
    draw("");
    return mp_.printer.bytes;
  }

  MemoryPlatform& platform() { return mp_; }
  table::RunState& state() { return state_; }

 private:
  void draw(const std::string& list_file) {
    state_.CDBFFILE = name_;
    area_.TABLE_OPEN("DBFCDX", name_);
    out_.DEVICE_SELECT("PRINT");
    std::unique_ptr<platform::File> file;
    if (!list_file.empty()) file = mp_.calls.create(list_file).file;
    out_.use_list_file(file.get(), list_file);
    report::Report r{state_, area_, out_, mp_.calls, &failures_};
    report::LIST_DBF(r);
    out_.use_list_file(nullptr, {});
    out_.DEVICE_SELECT("SCREEN");
  }

  std::string name_;
  MemoryPlatform mp_;
  failure::FailureReport failures_{mp_.platform()};
  table::RunState state_;
  table::WorkArea area_{mp_.calls, failures_};
  output::PrintDevice out_{mp_.platform(), failures_};
};

// The generated tables of the layout cases: field i is F001, F002, ...,
// and its type follows i modulo 4, so that neighbouring rows differ in
// every cell and a field shown in the wrong place cannot pass.
struct GeneratedField {
  std::string name;
  char type;
  std::uint16_t width;
  std::uint8_t decimals;
};

inline GeneratedField generated_field(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "F%03d", i);
  switch (i % 4) {
    case 1:
      return {name, 'N', static_cast<std::uint16_t>(i % 10 + 1), static_cast<std::uint8_t>(i % 3)};
    case 2: return {name, 'C', static_cast<std::uint16_t>(i % 20 + 1), 0};
    case 3: return {name, 'D', 8, 0};
    default: return {name, 'L', 1, 0};
  }
}

inline DbfBuilder generated_table(int fields, std::uint32_t records = 7) {
  DbfBuilder dbf;
  for (int i = 1; i <= fields; ++i) {
    const GeneratedField f = generated_field(i);
    dbf.field(f.name, f.type, f.width, f.decimals);
  }
  // Without the end-of-file byte, which a table of no fields (record
  // length 1) would count as one more record.
  dbf.records(records).eof_marker(false);
  return dbf;
}

// Orders TAG01, TAG02, ... keyed FIELD_01, FIELD_02, ...
inline std::vector<Tag> generated_tags(int count) {
  std::vector<Tag> tags;
  for (int i = 1; i <= count; ++i) {
    char name[32], key[32];
    std::snprintf(name, sizeof name, "TAG%02d", i);
    std::snprintf(key, sizeof key, "FIELD_%02d", i);
    tags.push_back({name, key});
  }
  return tags;
}

}  // namespace korvide::testing

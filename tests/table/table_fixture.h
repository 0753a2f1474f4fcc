// A work area over the in-memory platform, with answers scripted for the
// failure report and the report's text as the user would see it.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/run_end.h"
#include "failure/failure_report.h"
#include "support/memory_platform.h"
#include "table/dir_ops.h"
#include "table/openfile.h"
#include "table/work_area.h"

namespace korvide::table {

struct TableWorld {
  testing::MemoryPlatform mp;
  testing::ScriptedInput& input = mp.input;
  platform::Platform& platform = mp.platform();
  failure::FailureReport report{platform};
  // Through the forwarding file system, so that a test can fail any call.
  WorkArea area{mp.calls, report};

  testing::MemoryFileSystem& files() { return mp.files; }
  testing::ForwardingFileSystem& calls() { return mp.calls; }
  const std::string& console() const { return mp.console.bytes; }

  void answer(std::initializer_list<const char*> answers) {
    for (const char* a : answers) input.answers.push_back(a);
  }
  void answer_after(const char* a, std::function<void()> before) {
    input.answers.push_back({a, std::move(before)});
  }

  // Runs `step`; the exit code when the failure report ended the run.
  std::optional<int> run(const std::function<void()>& step) {
    try {
      step();
    } catch (const base::RunEnded& end) {
      return end.exit_code;
    }
    return std::nullopt;
  }

  int opens_of(const std::string& name) const {
    int n = 0;
    for (const auto& e : mp.calls.events())
      if (e.kind == testing::FileEvent::Kind::OpenShared && e.name == name) ++n;
    return n;
  }
  int writes() const {
    int n = 0;
    for (const auto& e : mp.calls.events())
      if (e.kind != testing::FileEvent::Kind::OpenShared) ++n;
    return n;
  }
};

// One order as the index section reads it.
struct Listed {
  std::string name;
  std::string key;
  friend bool operator==(const Listed&, const Listed&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Listed& l) {
    return os << l.name << " = " << l.key;
  }
};

// Every order, read as the index section reads them: select, then name and key.
inline std::vector<Listed> listed(WorkArea& area) {
  std::vector<Listed> out;
  for (long n = 1; !area.ORDER_KEY(n).empty(); ++n) {
    area.ORDER_SELECT(n);
    out.push_back({area.ORDER_NAME(), area.ORDER_KEY()});
  }
  return out;
}

// One failure report as the console shows it before the first answer.
inline std::string report_text(const std::string& message, std::optional<int> dos_error,
                               const std::string& choices) {
  std::string text = "\r\n" + message;
  if (dos_error) text += "\r\n(DOS Error " + std::to_string(*dos_error) + ")";
  return text + "\r\n" + choices + "? ";
}

}  // namespace korvide::table

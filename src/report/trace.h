// Puts a report procedure on the failure report's call trace while it runs.
#pragma once

#include <optional>
#include "platform/source_line.h"

#include "platform/failure_report.h"
#include "report/list_dbf.h"

namespace korvide::report {

class Active {
 public:
  Active(Report& r, const char* procedure,
         platform::SourceLine where = platform::SourceLine::current()) {
    if (r.failures != nullptr) frame_.emplace(*r.failures, procedure, where);
  }

 private:
  std::optional<platform::TraceFrame> frame_;
};

}  // namespace korvide::report

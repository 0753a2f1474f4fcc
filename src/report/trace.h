// Puts a report procedure on the failure report's call trace while it runs.
#pragma once

#include "platform/failure_report.h"
#include "platform/source_line.h"
#include "report/list_dbf.h"

namespace korvide::report {

class Active {
 public:
  Active(Report& r, const char* procedure,
         platform::SourceLine where = platform::SourceLine::current())
      : frame_(r.failures, procedure, where) {}

 private:
  platform::TraceFrame frame_;
};

}  // namespace korvide::report

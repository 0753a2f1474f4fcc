// Puts a report procedure on the failure report's call trace while it runs;
// `called_from` is the line of its call in the procedure that called it.
#pragma once

#include "base/source_line.h"
#include "failure/failure_report.h"
#include "report/list_dbf.h"

namespace korvide::report {

class Active {
 public:
  Active(Report& r, const char* procedure, base::SourceLine called_from)
      : frame_(r.failures, procedure, called_from) {}

 private:
  failure::TraceFrame frame_;
};

}  // namespace korvide::report

// The general failure report: a failure the program does not handle itself
// is put to the user, who picks Quit, Retry or Default among the choices the
// failing step offers. Quit writes the message and the call trace to
// standard error and ends the run with exit code 1.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/run_end.h"
#include "platform/source_line.h"

namespace korvide::platform {

struct Failure {
  std::string subsystem;  // "TERM", "DBFCDX", "DBCMD", ...
  int subcode = 0;
  std::string description;          // "Open error"
  std::optional<std::string> name;  // file name or alias, shown after ": "
  std::optional<int> dos_error;     // shown as "(DOS Error n)"
  bool can_retry = false;
  bool can_default = false;
};

enum class Choice { Retry, Default };

// The program's own procedures that are active, innermost last; each frame
// keeps the source line at which its procedure stands.
class CallTrace {
 public:
  struct Frame {
    const char* procedure;
    unsigned line;
  };
  void push(const char* procedure, unsigned line) { frames_.push_back({procedure, line}); }
  void pop() { frames_.pop_back(); }
  const std::vector<Frame>& frames() const { return frames_; }
  std::vector<Frame>& frames() { return frames_; }

 private:
  std::vector<Frame> frames_;
};

class FailureReport {
 public:
  explicit FailureReport(Platform& platform) : platform_(platform) {}

  // Puts the failure to the user until a choice offered is taken. Returns
  // Retry or Default; Quit (and the end of input) throws RunEnded{1}.
  // `where` is the line of the innermost procedure at which the report is
  // raised.
  Choice raise(const Failure& failure, SourceLine where = SourceLine::current());

  CallTrace& trace() { return trace_; }

  // Runs before a failure is put to the user (none: nothing runs). The print
  // device hands over the output it has gathered, so that it is in place
  // whatever the answer.
  void set_before_report(std::function<void()> before) { before_report_ = std::move(before); }

  // "Error TERM/2014  Create error: NAME"
  static std::string message(const Failure& failure);

 private:
  [[noreturn]] void quit(const std::string& text, std::optional<int> dos_error, SourceLine where);

  Platform& platform_;
  CallTrace trace_;
  std::function<void()> before_report_;
};

// Marks a procedure of the program as active for the call trace.
//   TraceFrame frame(report, "OPENFILE");
class TraceFrame {
 public:
  TraceFrame(FailureReport& report, const char* procedure, SourceLine where = SourceLine::current())
      : TraceFrame(&report, procedure, where) {}
  // No report (a unit run on its own): the frame records nothing. Holding a
  // frame this way, rather than in a std::optional, keeps gcc's optimiser
  // from warning that it may be used uninitialized.
  TraceFrame(FailureReport* report, const char* procedure, SourceLine where = SourceLine::current())
      : trace_(report != nullptr ? &report->trace() : nullptr),
        index_(trace_ != nullptr ? trace_->frames().size() : 0) {
    if (trace_ != nullptr) trace_->push(procedure, where.line());
  }
  ~TraceFrame() {
    if (trace_ != nullptr) trace_->pop();
  }
  // Records the line at which the procedure now stands (call it before
  // calling a procedure that may raise a failure).
  void mark(SourceLine where = SourceLine::current()) {
    if (trace_ != nullptr) trace_->frames()[index_].line = where.line();
  }
  TraceFrame(const TraceFrame&) = delete;
  TraceFrame& operator=(const TraceFrame&) = delete;

 private:
  CallTrace* trace_;
  std::size_t index_;
};

}  // namespace korvide::platform

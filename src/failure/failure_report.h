// The general failure report: a failure the program does not handle itself
// is put to the user, who picks Quit, Retry or Default among the choices the
// failing step offers. Quit writes the message and the call trace to
// standard error and ends the run with exit code 1.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/run_end.h"
#include "base/source_line.h"
#include "platform/platform.h"

namespace korvide::failure {

struct Failure {
  std::string subsystem;  // "TERM", "DBFCDX", "DBCMD", ...
  int subcode = 0;
  std::string description;          // "Open error"
  std::optional<std::string> name;  // file name or alias, shown after ": "
  std::optional<int> dos_error;     // shown as "(DOS Error n)"
  bool can_retry = false;
  bool can_default = false;
  // The reader's own words for what is wrong, where it has them ("file
  // shorter than its header"); not part of the design's message.
  std::optional<std::string> reason = std::nullopt;
};

enum class Choice { Retry, Default };

// The program's own procedures that are active, innermost last. Each frame
// keeps the source line in its procedure from which the next procedure was
// called; the innermost one gets the line that raises a failure.
class CallTrace {
 public:
  struct Frame {
    const char* procedure;
    unsigned line;  // 0 until the procedure calls another or raises
  };
  // Names the procedures that stand and the line each outer one called the
  // next from: the trace as a failure report shows it, whatever the
  // innermost one has done since. It stays valid for the whole run, so a
  // piece of output can keep the trace it was put with in one number.
  using Position = std::uint32_t;

  CallTrace() {
    paths_.reserve(kPathsOfARun);
    paths_.push_back({nullptr, 0, 0, kNone, kNone, kNone});
  }

  // A procedure starts, called from `called_from` in the one that stood.
  void enter(const char* procedure, base::SourceLine called_from) {
    if (!frames_.empty()) frames_.back().line = called_from.line();
    frames_.push_back({procedure, 0});
    // A procedure is mostly entered again from where it was entered last
    // (a row drawn in a loop): that step is kept and tried first.
    Path& outer = paths_[position_];
    if (outer.last_inner != kNone && paths_[outer.last_inner].procedure == procedure &&
        paths_[outer.last_inner].called_from == called_from.line()) {
      position_ = outer.last_inner;
      return;
    }
    position_ = step_in(procedure, called_from.line());
  }
  void leave() {
    frames_.pop_back();
    position_ = paths_[position_].outer;
  }
  const std::vector<Frame>& frames() const { return frames_; }
  Position position() const { return position_; }
  // The frames that stood at `position`, outermost first, each outer one at
  // the line from which it called the next.
  std::vector<Frame> frames_at(Position position) const;

 private:
  static constexpr Position kNone = ~Position{0};
  // A listing of one table takes about 30; more only grow the store.
  static constexpr std::size_t kPathsOfARun = 64;
  // One way down the calls: a procedure entered from a line of the one at
  // `outer`. The run's paths are few, since the calls' places are.
  struct Path {
    const char* procedure;
    unsigned called_from;
    Position outer;
    Position first_inner;  // the paths entered from here, as a list
    Position next;         // the next path with the same outer one
    Position last_inner;   // the one entered from here last
  };
  Position step_in(const char* procedure, unsigned called_from);

  std::vector<Frame> frames_;
  std::vector<Path> paths_;  // the first one is no procedure at all
  Position position_ = 0;
};

class FailureReport {
 public:
  explicit FailureReport(platform::Platform& platform) : platform_(platform) {}

  // Puts the failure to the user until a choice offered is taken. Returns
  // Retry or Default; Quit (and the end of input) throws base::RunEnded{1}.
  // `where` is the line in the innermost procedure at which the failure is
  // raised: a helper that raises for a procedure is handed the line of its
  // call there.
  Choice raise(const Failure& failure, base::SourceLine where = base::SourceLine::current());
  // The same for a failure found after the procedures that caused it have
  // ended: `trace` is the call trace as it stood then (stored by the caller,
  // unchanged until this returns), and Quit names it, with `where` as the
  // innermost procedure's line, in place of the trace that stands now.
  Choice raise_with_trace(const Failure& failure, std::span<const CallTrace::Frame> trace,
                          base::SourceLine where);

  CallTrace& trace() { return trace_; }

  // The failure the last Quit was chosen at (none yet): a run that goes on
  // past it can still say what ended that table.
  const std::optional<Failure>& last_quit() const { return last_quit_; }

  // Runs before a failure is put to the user (none: nothing runs). The print
  // device hands over the output it has gathered, so that it is in place
  // whatever the answer.
  void set_before_report(std::function<void()> before) { before_report_ = std::move(before); }

  // "Error TERM/2014  Create error: NAME"
  static std::string message(const Failure& failure);

 private:
  // Puts the failure and its question until an answer offered is given;
  // none for Quit and the end of input.
  std::optional<Choice> ask(const Failure& failure);
  [[noreturn]] void quit(const Failure& failure, std::span<const CallTrace::Frame> frames,
                         base::SourceLine where);

  platform::Platform& platform_;
  CallTrace trace_;
  std::function<void()> before_report_;
  std::optional<Failure> last_quit_;
};

// Marks a procedure of the program as active for the call trace while it
// runs. A procedure takes the line it is called from as its last argument,
// defaulted at the call site, and hands it on here:
//   bool OPENFILE(..., SourceLine called_from = SourceLine::current()) {
//     TraceFrame frame(report, "OPENFILE", called_from);
// The outermost procedure passes SourceLine::current(); no procedure calls it.
class TraceFrame {
 public:
  TraceFrame(FailureReport& report, const char* procedure, base::SourceLine called_from)
      : TraceFrame(&report, procedure, called_from) {}
  // No report (a unit run on its own): the frame records nothing. Holding a
  // frame this way, rather than in a std::optional, keeps gcc's optimiser
  // from warning that it may be used uninitialized.
  TraceFrame(FailureReport* report, const char* procedure, base::SourceLine called_from)
      : trace_(report != nullptr ? &report->trace() : nullptr) {
    if (trace_ != nullptr) trace_->enter(procedure, called_from);
  }
  ~TraceFrame() {
    if (trace_ != nullptr) trace_->leave();
  }
  TraceFrame(const TraceFrame&) = delete;
  TraceFrame& operator=(const TraceFrame&) = delete;

 private:
  CallTrace* trace_;
};

}  // namespace korvide::failure

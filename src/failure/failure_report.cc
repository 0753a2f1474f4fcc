/*
 * Puts a failure to the user and either returns the choice taken or writes the call trace and
 * throws to end the run. Both raise functions go through the same question and differ only in the
 * trace that Quit prints. The trace itself is a tree of paths that only grows, linked by indexes
 * into one vector, so a position stored earlier can still be turned back into frames later.
 */
#include "failure/failure_report.h"

#include <algorithm>
#include <cctype>

namespace korvide::failure {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string question(const Failure& failure) {
  std::string text = "Quit";
  if (failure.can_retry) text += ", Retry";
  if (failure.can_default) text += ", Default";
  return text + "? ";
}

// The first letter of an answer, in upper case; leading blanks are skipped
// so that " r" at a prompt still means Retry.
char first_letter(const std::string& answer) {
  for (char c : answer) {
    if (c == ' ' || c == '\t') continue;
    // toupper is undefined for negative values, which a plain char may hold, hence the cast.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // An empty or blank answer gives 0, which matches no choice, so the question is put again.
  return 0;
}

std::string dos_error_text(int code) {
  std::string text = "(DOS Error ";
  text += std::to_string(code);
  text += ')';
  return text;
}

}  // namespace

// Finds the path for this procedure and calling line under the current one, or adds it, so
// repeated calls do not make the store grow. Names are compared by pointer: equal text at another
// address gets a path of its own, which still prints the same.
CallTrace::Position CallTrace::step_in(const char* procedure, unsigned called_from) {
  Position at = paths_[position_].first_inner;
  while (at != kNone &&
         (paths_[at].procedure != procedure || paths_[at].called_from != called_from)) {
    at = paths_[at].next;
  }
  if (at == kNone) {
    at = static_cast<Position>(paths_.size());
    paths_.push_back(
        {procedure, called_from, position_, kNone, paths_[position_].first_inner, kNone});
    // Indexed afresh because push_back may have moved the vector; a reference taken before it
    // would dangle.
    paths_[position_].first_inner = at;
  }
  paths_[position_].last_inner = at;
  return at;
}

std::vector<CallTrace::Frame> CallTrace::frames_at(Position position) const {
  std::vector<Frame> frames;
  unsigned line = 0;  // the innermost one has called nothing
  for (Position at = position; at != 0; at = paths_[at].outer) {
    frames.push_back({paths_[at].procedure, line});
    line = paths_[at].called_from;
  }
  std::reverse(frames.begin(), frames.end());
  return frames;
}

std::string FailureReport::message(const Failure& failure) {
  std::string text = "Error ";
  text += failure.subsystem;
  text += '/';
  text += std::to_string(failure.subcode);
  text += "  ";
  text += failure.description;
  if (failure.name) {
    text += ": ";
    text += *failure.name;
  }
  return text;
}

Choice FailureReport::raise(const Failure& failure, base::SourceLine where) {
  // An empty result means Quit. quit does not return, so no value is needed after it.
  if (const std::optional<Choice> choice = ask(failure)) return *choice;
  quit(failure, trace_.frames(), where);
}

Choice FailureReport::raise_with_trace(const Failure& failure,
                                       std::span<const CallTrace::Frame> trace,
                                       base::SourceLine where) {
  if (const std::optional<Choice> choice = ask(failure)) return *choice;
  quit(failure, trace, where);
}

std::optional<Choice> FailureReport::ask(const Failure& failure) {
  if (before_report_) before_report_();
  platform::Console& console = platform_.console;
  console.write(kLineEnd);
  console.write(message(failure));
  if (failure.dos_error) {
    console.write(kLineEnd);
    console.write(dos_error_text(*failure.dos_error));
  }
  const std::string prompt = question(failure);
  // A letter for a choice that is not offered counts as no answer; only the question is repeated,
  // not the message.
  for (;;) {
    console.write(kLineEnd);
    console.write(prompt);
    const std::optional<std::string> answer = platform_.input.read_answer();
    if (!answer) return std::nullopt;  // end of input: nobody is there to answer
    const char letter = first_letter(*answer);
    if (letter == 'Q') return std::nullopt;
    if (letter == 'R' && failure.can_retry) return Choice::Retry;
    if (letter == 'D' && failure.can_default) return Choice::Default;
  }
}

void FailureReport::quit(const Failure& failure, std::span<const CallTrace::Frame> frames,
                         base::SourceLine where) {
  // Stored before the throw, so that whoever catches RunEnded can still ask for it.
  last_quit_ = failure;
  std::string out(kLineEnd);
  out += message(failure);
  if (failure.dos_error) {
    out += ' ';
    out += dos_error_text(*failure.dos_error);
    out += ' ';
  }
  // Testing before the decrement lets an unsigned index stop after 0, and an empty trace prints no
  // lines.
  for (std::size_t i = frames.size(); i-- > 0;) {
    // The innermost procedure stands where it raised the failure; each outer
    // one at the line from which it called the next.
    const unsigned line = i + 1 == frames.size() ? where.line() : frames[i].line;
    out += kLineEnd;
    out += "Called from ";
    out += frames[i].procedure;
    out += '(';
    out += std::to_string(line);
    out += ')';
  }
  // Written before the throw, since unwinding runs the TraceFrame destructors, which pop the
  // frames that raise passes in here.
  platform_.console.write(out);
  throw base::RunEnded{1};
}

}  // namespace korvide::failure

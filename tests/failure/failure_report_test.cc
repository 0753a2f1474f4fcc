#include "failure/failure_report.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/memory_platform.h"

namespace korvide::failure {
namespace {

using base::RunEnded;
using base::SourceLine;
using testing::MemoryPlatform;

Failure create_error() {
  Failure f;
  f.subsystem = "TERM";
  f.subcode = 2014;
  f.description = "Create error";
  f.name = "CUST.STR";
  f.dos_error = 5;
  f.can_retry = true;
  f.can_default = true;
  return f;
}

TEST(FailureMessage, JoinsSubsystemSubcodeDescriptionAndName) {
  struct Case {
    std::string subsystem;
    int subcode;
    std::string description;
    std::optional<std::string> name;
    std::string expected;
  } cases[] = {
      {"TERM", 2014, "Create error", "CUST.STR", "Error TERM/2014  Create error: CUST.STR"},
      {"TERM", 0, "Print error", std::nullopt, "Error TERM/0  Print error"},
      {"DBCMD", 1010, "Illegal characters in alias", "2024",
       "Error DBCMD/1010  Illegal characters in alias: 2024"},
      {"DBFCDX", 1012, "Corruption detected", "", "Error DBFCDX/1012  Corruption detected: "},
  };
  for (const Case& c : cases) {
    Failure f;
    f.subsystem = c.subsystem;
    f.subcode = c.subcode;
    f.description = c.description;
    f.name = c.name;
    EXPECT_EQ(FailureReport::message(f), c.expected);
  }
}

TEST(FailureReport, PutsMessageCodeAndEveryChoiceOffered) {
  MemoryPlatform m;
  m.input.answers = {"r"};
  FailureReport report(m.platform());
  EXPECT_EQ(report.raise(create_error()), Choice::Retry);
  EXPECT_EQ(m.console.bytes,
            "\r\nError TERM/2014  Create error: CUST.STR"
            "\r\n(DOS Error 5)"
            "\r\nQuit, Retry, Default? ");
}

TEST(FailureReport, OffersOnlyTheChoicesOfTheFailureAndHasNoCodeLineWithoutACode) {
  MemoryPlatform m;
  m.input.answers = {"R"};
  Failure f;
  f.subsystem = "TERM";
  f.description = "Print error";
  f.can_retry = true;
  FailureReport report(m.platform());
  EXPECT_EQ(report.raise(f), Choice::Retry);
  EXPECT_EQ(m.console.bytes, "\r\nError TERM/0  Print error\r\nQuit, Retry? ");

  MemoryPlatform m2;
  m2.input.answers = {"D"};
  f.can_retry = false;
  f.can_default = true;
  FailureReport report2(m2.platform());
  EXPECT_EQ(report2.raise(f), Choice::Default);
  EXPECT_EQ(m2.console.bytes, "\r\nError TERM/0  Print error\r\nQuit, Default? ");
}

TEST(FailureReport, AsksAgainUntilAChoiceOfferedIsTaken) {
  MemoryPlatform m;
  // Retry is not offered here, so "retry" is no answer; neither are the rest.
  m.input.answers = {"retry", "x", "", "  ", "default"};
  Failure f = create_error();
  f.can_retry = false;
  FailureReport report(m.platform());
  EXPECT_EQ(report.raise(f), Choice::Default);
  EXPECT_EQ(m.input.asked, 5);
  std::string expected = "\r\nError TERM/2014  Create error: CUST.STR\r\n(DOS Error 5)";
  for (int i = 0; i < 5; ++i) expected += "\r\nQuit, Default? ";
  EXPECT_EQ(m.console.bytes, expected);
}

TEST(FailureReport, TakesTheFirstLetterInEitherCase) {
  struct Case {
    std::string answer;
    std::optional<Choice> choice;  // no value: Quit
  } cases[] = {
      {"r", Choice::Retry},    {"R", Choice::Retry},         {"Retry please", Choice::Retry},
      {" d", Choice::Default}, {"Default", Choice::Default}, {"q", std::nullopt},
      {"QUIT", std::nullopt},  {"quit\r", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    MemoryPlatform m;
    m.input.answers = {c.answer};
    FailureReport report(m.platform());
    if (c.choice) {
      EXPECT_EQ(report.raise(create_error()), *c.choice);
    } else {
      EXPECT_THROW(report.raise(create_error()), RunEnded);
    }
    EXPECT_EQ(m.input.asked, 1);
  }
}

// Procedures as the program writes them: each takes the line it is called
// from and hands it to its frame; a helper that raises for a procedure is
// handed the line of its call there.
void raise_for(FailureReport& report, const Failure& f, SourceLine where = SourceLine::current()) {
  report.raise(f, where);
}

void openfile(FailureReport& report, const Failure& f, unsigned& raise_line,
              SourceLine called_from = SourceLine::current()) {
  TraceFrame frame(report, "OPENFILE", called_from);
  raise_line = __LINE__ + 1;
  raise_for(report, f);
}

void order_add(FailureReport& report, const Failure& f, unsigned& raise_line,
               SourceLine called_from = SourceLine::current()) {
  TraceFrame frame(report, "ORDER_ADD", called_from);
  raise_line = __LINE__ + 1;
  report.raise(f);
}

// OPENFILE that first calls ORDER_ADD and returns, then raises itself.
void openfile_after_an_order(FailureReport& report, const Failure& f, unsigned& raise_line,
                             SourceLine called_from = SourceLine::current()) {
  TraceFrame frame(report, "OPENFILE", called_from);
  unsigned unused = 0;
  try {
    order_add(report, f, unused);
  } catch (const RunEnded&) {
    ADD_FAILURE() << "the first failure was to be answered with Default";
  }
  raise_line = __LINE__ + 1;
  report.raise(f);
}

TEST(FailureReport, QuitWritesMessageCodeAndTraceInnermostFirstAndEndsWithOne) {
  MemoryPlatform m;
  m.input.answers = {"q"};
  FailureReport report(m.platform());
  TraceFrame main_frame(report, "MAIN", SourceLine::current());
  unsigned raise_line = 0;
  int exit_code = -1;
  const unsigned call_line = __LINE__ + 2;
  try {
    openfile(report, create_error(), raise_line);
  } catch (const RunEnded& end) {
    exit_code = end.exit_code;
  }
  EXPECT_EQ(exit_code, 1);
  const std::string asked =
      "\r\nError TERM/2014  Create error: CUST.STR\r\n(DOS Error 5)\r\nQuit, Retry, Default? ";
  EXPECT_EQ(m.console.bytes, asked + "\r\nError TERM/2014  Create error: CUST.STR (DOS Error 5) " +
                                 "\r\nCalled from OPENFILE(" + std::to_string(raise_line) + ")" +
                                 "\r\nCalled from MAIN(" + std::to_string(call_line) + ")");
  // The frame of the procedure that was left is gone again.
  ASSERT_EQ(report.trace().frames().size(), 1u);
}

// Each line of the trace is the line in that procedure from which the next
// was called, or the failure raised: never the line of its frame, nor of
// a helper, nor of a call that has returned.
TEST(FailureReport, EachFrameStandsAtTheCallOfTheNext) {
  MemoryPlatform m;
  m.input.answers = {"D", "Q"};
  FailureReport report(m.platform());
  TraceFrame main_frame(report, "MAIN", SourceLine::current());
  unsigned raise_line = 0;
  Failure f = create_error();
  f.dos_error.reset();
  const unsigned call_line = __LINE__ + 1;
  EXPECT_THROW(openfile_after_an_order(report, f, raise_line), RunEnded);
  const std::string tail = "\r\nError TERM/2014  Create error: CUST.STR\r\nCalled from OPENFILE(" +
                           std::to_string(raise_line) + ")\r\nCalled from MAIN(" +
                           std::to_string(call_line) + ")";
  ASSERT_GE(m.console.bytes.size(), tail.size());
  EXPECT_EQ(m.console.bytes.substr(m.console.bytes.size() - tail.size()), tail);
}

// A failure found after its procedures ended (a write of gathered output)
// is raised with the trace that stood then: Quit names that one, innermost
// at the line given, and the procedures standing now stay as they are.
TEST(FailureReport, AStoredTraceIsNamedInPlaceOfTheStandingOne) {
  MemoryPlatform m;
  m.input.answers = {"r", "q"};
  FailureReport report(m.platform());
  TraceFrame main_frame(report, "MAIN", SourceLine::current(7));
  TraceFrame now_frame(report, "PAGE_END", SourceLine::current(40));
  const CallTrace::Frame stood[] = {{"MAIN", 12}, {"PRINT_FIEL", 0}};
  Failure f = create_error();
  f.dos_error.reset();
  EXPECT_EQ(report.raise_with_trace(f, stood, SourceLine::current(33)), Choice::Retry);
  EXPECT_THROW(report.raise_with_trace(f, stood, SourceLine::current(33)), RunEnded);
  const std::string tail =
      "\r\nError TERM/2014  Create error: CUST.STR\r\nCalled from PRINT_FIEL(33)"
      "\r\nCalled from MAIN(12)";
  ASSERT_GE(m.console.bytes.size(), tail.size());
  EXPECT_EQ(m.console.bytes.substr(m.console.bytes.size() - tail.size()), tail);
  ASSERT_EQ(report.trace().frames().size(), 2u);
  EXPECT_STREQ(report.trace().frames()[1].procedure, "PAGE_END");
  EXPECT_EQ(report.trace().frames()[0].line, 40u);
}

// A position kept while procedures come and go still names the trace that
// stood when it was taken: the same procedure entered again from another
// line, or from another caller, is another trace; entered again from the
// same line, the same one.
TEST(CallTrace, APositionNamesTheTraceThatStoodWhenItWasTaken) {
  CallTrace trace;
  struct Taken {
    CallTrace::Position position;
    std::vector<CallTrace::Frame> frames;
  };
  std::vector<Taken> taken;
  const auto take = [&] {
    std::vector<CallTrace::Frame> frames = trace.frames();
    frames.back().line = 0;  // the innermost one's line is the caller's to give
    taken.push_back({trace.position(), frames});
  };
  trace.enter("MAIN", SourceLine::current(1));
  take();
  for (const unsigned line : {10u, 20u, 10u}) {
    trace.enter("ROW", SourceLine::current(line));
    take();
    trace.enter("CELL", SourceLine::current(line + 1));
    take();
    trace.leave();
    trace.leave();
  }
  trace.enter("PAGE", SourceLine::current(30));
  trace.enter("ROW", SourceLine::current(31));
  take();
  trace.leave();
  trace.leave();
  take();  // MAIN again, its line now that of its last call
  for (const Taken& t : taken) {
    const std::vector<CallTrace::Frame> frames = trace.frames_at(t.position);
    ASSERT_EQ(frames.size(), t.frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
      EXPECT_STREQ(frames[i].procedure, t.frames[i].procedure) << i;
      EXPECT_EQ(frames[i].line, t.frames[i].line) << t.frames[i].procedure;
    }
  }
  EXPECT_EQ(taken[1].position, taken[5].position);  // ROW from line 10 both times
  EXPECT_NE(taken[1].position, taken[3].position);  // and from line 20
  EXPECT_NE(taken[3].position, taken[7].position);  // ROW from PAGE
  EXPECT_EQ(taken[0].position, taken[8].position);
}

TEST(FailureReport, EndOfInputIsQuit) {
  MemoryPlatform m;  // no answers at all
  Failure f = create_error();
  f.dos_error.reset();
  FailureReport report(m.platform());
  TraceFrame frame(report, "LIST_DBF", SourceLine::current());
  const unsigned line = __LINE__ + 2;
  try {
    report.raise(f);
    FAIL() << "the run went on";
  } catch (const RunEnded& end) {
    EXPECT_EQ(end.exit_code, 1);
  }
  EXPECT_EQ(m.input.asked, 1);
  EXPECT_EQ(m.console.bytes,
            "\r\nError TERM/2014  Create error: CUST.STR\r\nQuit, Retry, Default? "
            "\r\nError TERM/2014  Create error: CUST.STR"
            "\r\nCalled from LIST_DBF(" +
                std::to_string(line) + ")");
}

}  // namespace
}  // namespace korvide::failure

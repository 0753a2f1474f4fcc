#include "output/print_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/name_match.h"
#include "base/run_end.h"
#include "failure/failure_report.h"
#include "output/list_file_name.h"
#include "run/list_file.h"
#include "support/memory_platform.h"
#include "table/table_files.h"

namespace korvide::output {
namespace {

using testing::FileEvent;
using testing::MemoryPlatform;

// A printer that records every write it is handed, so that a test can see
// how the bytes were split into writes. `limit` says how much of a write it
// takes (all of it when not set).
class RecordingPrinter : public platform::ByteSink {
 public:
  using platform::ByteSink::write;
  platform::WriteResult write(std::span<const std::uint8_t> bytes) override {
    const std::string offered(bytes.begin(), bytes.end());
    if (writes.size() > 100000) {
      // A device that offers the same bytes for ever would never end the test.
      ADD_FAILURE() << "endless writes";
      return {bytes.size(), 0};
    }
    const std::size_t taken = limit ? std::min(limit(offered), offered.size()) : offered.size();
    writes.push_back(offered);
    taken_bytes += offered.substr(0, taken);
    return {taken, taken == offered.size() ? 0 : 39};
  }
  std::vector<std::string> writes;
  std::string taken_bytes;
  std::function<std::size_t(const std::string&)> limit;
};

struct Rig {
  MemoryPlatform memory;
  RecordingPrinter printer;
  testing::ScriptedInput& input = memory.input;
  platform::Platform platform{memory.calls, memory.console, input, printer};
  failure::FailureReport report{platform};
  PrintDevice device{platform, report};
  std::set<std::string> placed;
  run::InputIdentities inputs;
  std::unique_ptr<run::ListFile> list;

  Rig() { device.DEVICE_SELECT("PRINT"); }
  // The run's list file opened for the name; one opened before is put in
  // place first.
  void open(const std::string& name, base::SourceLine where = base::SourceLine::current()) {
    if (list) list->commit();
    list = std::make_unique<run::ListFile>(platform, report, device, placed, false);
    list->LIST_FILE_OPEN(
        name, [&]() -> const run::InputIdentities& { return inputs; }, where);
  }
  // A list file's bytes as written so far: the temporary file's while the
  // listing to that name goes there.
  std::optional<std::string> written(const std::string& name) {
    const std::string resolved = output::resolve_list_file_name(name);
    const std::string leaf = resolved.substr(resolved.find_last_of("\\/") + 1);
    if (list && base::upper_ascii(list->temporary_name())
                        .find(base::upper_ascii("." + leaf + ".korvide-")) != std::string::npos) {
      return memory.files.contents(list->temporary_name());
    }
    return memory.files.contents(name);
  }
  std::string& console() { return memory.console.bytes; }
  // What the printer has taken once the listing has ended.
  const std::string& taken() {
    device.hand_over();
    return printer.taken_bytes;
  }
  // Hands the listing over and forgets what the printer took so far.
  void forget_taken() {
    device.hand_over();
    printer.taken_bytes.clear();
  }
  // A list file's bytes once the listing has ended.
  std::optional<std::string> file(const std::string& name) {
    device.hand_over();
    return written(name);
  }
  std::size_t creates() const {
    std::size_t n = 0;
    for (const FileEvent& e : memory.calls.events()) n += e.kind == FileEvent::Kind::Create;
    return n;
  }
};

struct Say {
  std::uint16_t row;
  std::uint16_t column;
  std::optional<std::string> text;
};

TEST(PrintDevice, WorkedExampleStepByStep) {
  struct Step {
    Say say;
    std::string bytes;
    std::string text_form;  // the same, each byte as UTF-8 and no CR
    std::uint16_t row;
    std::uint16_t column;
  };
  const Step steps[] = {
      {{0, 0, "AB"}, "\x41\x42", "AB", 0, 2},
      {{0, 5, "C"}, "\x20\x20\x20\x43", "   C", 0, 6},
      // In the text form the CR that would overprint is gone.
      {{0, 3, "D"}, "\x0D\x20\x20\x20\x44", "   D", 0, 4},
      {{2, 1, "E"}, "\x0D\x0A\x0D\x0A\x20\x45", "\n\n E", 2, 2},
      // In the text form the form feed starts a line of its own.
      {{1, 0, "F"}, "\x0C\x0D\x0D\x0A\x46", "\n\f\nF", 1, 1},
  };
  for (const bool text_form : {false, true}) {
    SCOPED_TRACE(text_form ? "text form" : "the design's bytes");
    Rig rig;
    rig.device.set_text_form(text_form);
    rig.open("");
    std::size_t seen = 0;
    for (const Step& s : steps) {
      rig.device.SAY_AT(s.say.row, s.say.column, s.say.text);
      EXPECT_EQ(rig.taken().substr(seen), text_form ? s.text_form : s.bytes) << *s.say.text;
      EXPECT_EQ(rig.device.print_row(), s.row) << *s.say.text;
      EXPECT_EQ(rig.device.print_column(), s.column) << *s.say.text;
      seen = rig.taken().size();
    }
    EXPECT_EQ(rig.creates(), 0u);
    EXPECT_EQ(rig.console(), "");
  }
}

TEST(PrintDevice, MovementsWriteTheBytesOfEachRule) {
  struct Case {
    const char* what;
    std::vector<Say> says;
    std::string bytes;
    std::uint16_t row;
    std::uint16_t column;
  };
  const std::string hundred(100, ' ');
  const Case cases[] = {
      {"first write at the start", {{0, 0, "X"}}, "X", 0, 1},
      {"writes that follow on", {{0, 0, "AB"}, {0, 2, "CD"}}, "ABCD", 0, 4},
      {"earlier column", {{0, 0, "ABCDEF"}, {0, 2, "x"}}, "ABCDEF\r  x", 0, 3},
      {"earlier column 0", {{3, 4, "AB"}, {3, 0, "x"}}, "\r\n\r\n\r\n    AB\rx", 3, 1},
      {"earlier row",
       {{5, 9, "A"}, {2, 3, "B"}},
       "\r\n\r\n\r\n\r\n\r\n         A\f\r\r\n\r\n   B",
       2,
       4},
      {"back to the top", {{1, 1, "A"}, {0, 0, "B"}}, "\r\n A\f\rB", 0, 1},
      {"a hundred columns", {{0, 100, "A"}}, hundred + "A", 0, 101},
      {"form feed in text", {{0, 0, "A\fB"}, {0, 3, "C"}}, "A\fBC", 0, 4},
      {"line end in text", {{0, 0, "A\r\n"}, {1, 0, "B"}}, "A\r\n\r\nB", 1, 1},
      {"no value", {{0, 1, std::nullopt}}, " NIL", 0, 4},
      {"empty text", {{0, 2, ""}}, "  ", 0, 2},
      {"same place twice", {{2, 2, ""}, {2, 2, "Q"}}, "\r\n\r\n  Q", 2, 3},
  };
  for (const Case& c : cases) {
    Rig rig;
    for (const Say& s : c.says) rig.device.SAY_AT(s.row, s.column, s.text);
    EXPECT_EQ(rig.taken(), c.bytes) << c.what;
    EXPECT_EQ(rig.device.print_row(), c.row) << c.what;
    EXPECT_EQ(rig.device.print_column(), c.column) << c.what;
  }
}

// Regular files and pipes get a page at a time, terminals and devices a
// line at a time (the line end goes with its line, a page eject on its own);
// the bytes are the same either way.
TEST(PrintDevice, PagesForFilesAndPipesLinesForTerminalsAndDevices) {
  using platform::StreamKind;
  const std::string page_one = "\r\n\r\n" + std::string(140, ' ') + "X\r Y";
  const std::vector<std::string> pages = {page_one, "\f\rZ\r\nW"};
  const std::vector<std::string> lines = {"\r\n", "\r\n",  std::string(140, ' ') + "X\r Y",
                                          "\f\r", "Z\r\n", "W"};
  struct Case {
    StreamKind kind;
    const std::vector<std::string>* writes;
  } cases[] = {
      {StreamKind::Pipe, &pages},
      {StreamKind::RegularFile, &pages},
      {StreamKind::Terminal, &lines},
      {StreamKind::Device, &lines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    Rig rig;
    rig.platform.printer_kind = c.kind;
    rig.device.SAY_AT(2, 140, "X");
    rig.device.SAY_AT(2, 1, "Y");
    EXPECT_EQ(rig.printer.writes.size(), c.writes == &lines ? 2u : 0u);
    rig.device.SAY_AT(0, 0, "Z");
    rig.device.SAY_AT(1, 0, "W");
    EXPECT_EQ(rig.printer.writes.size(), c.writes->size() - 1);  // the last waits for the end
    rig.device.hand_over();
    EXPECT_EQ(rig.printer.writes, *c.writes);
    rig.device.hand_over();  // nothing is handed over twice
    EXPECT_EQ(rig.printer.writes, *c.writes);
  }
}

// A document (the JSON lines) goes out as its bytes in the text form too,
// leaves the print position where it was, and reaches a terminal a whole
// line at a time; a pipe gets the lines gathered.
TEST(PrintDevice, ADocumentGoesOutAsItIs) {
  using platform::StreamKind;
  const std::string first = "{\"name\":\"\xC3\x9C\\r\\u001a\"}\n";
  const std::string second = "{\"n\":2}\n";
  for (const StreamKind kind : {StreamKind::Pipe, StreamKind::Terminal}) {
    for (const bool text_form : {false, true}) {
      SCOPED_TRACE(static_cast<int>(kind) * 2 + text_form);
      Rig rig;
      rig.platform.printer_kind = kind;
      rig.device.set_text_form(text_form);
      rig.device.WRITE_DOCUMENT(first);
      EXPECT_EQ(rig.printer.writes.size(), kind == StreamKind::Terminal ? 1u : 0u);
      rig.device.WRITE_DOCUMENT(second);
      EXPECT_EQ(rig.device.print_row(), 0);
      EXPECT_EQ(rig.device.print_column(), 0);
      EXPECT_EQ(rig.taken(), first + second);
      const std::vector<std::string> writes = kind == StreamKind::Terminal
                                                  ? std::vector<std::string>{first, second}
                                                  : std::vector<std::string>{first + second};
      EXPECT_EQ(rig.printer.writes, writes);
    }
  }
}

// A list file that is a regular file is gathered like a pipe; a device or
// FIFO opened as the list file gets lines.
TEST(PrintDevice, AListFileThatIsNoRegularFileGetsLines) {
  for (const bool special : {false, true}) {
    Rig rig;
    if (special) rig.memory.files.put_special("L.TXT");
    rig.open("L.TXT");
    rig.device.SAY_AT(0, 0, "A");
    rig.device.SAY_AT(1, 0, "B");
    rig.device.SAY_AT(2, 0, "C");
    std::vector<std::size_t> sizes;
    for (const FileEvent& e : rig.memory.calls.events())
      if (e.kind == FileEvent::Kind::Write) sizes.push_back(e.bytes);
    const std::vector<std::size_t> lines = {3, 3};  // "A\r\n", "B\r\n"; "C" at the end
    EXPECT_EQ(sizes, special ? lines : std::vector<std::size_t>{}) << special;
    EXPECT_EQ(rig.file("L.TXT"), "A\r\nB\r\nC") << special;
  }
}

// Pieces are gathered up to 64 KiB: a page that holds more is handed over
// in writes of whole pieces, none longer than that.
TEST(PrintDevice, NoWriteIsLongerThan64KiB) {
  Rig rig;
  std::string expected;
  for (std::uint16_t row = 0; row < 90; ++row) {
    rig.device.SAY_AT(row, 0, std::string(1000, static_cast<char>('a' + row % 26)));
    expected += (row == 0 ? "" : "\r\n") + std::string(1000, static_cast<char>('a' + row % 26));
  }
  rig.device.hand_over();
  ASSERT_EQ(rig.printer.writes.size(), 2u);
  EXPECT_LE(rig.printer.writes[0].size(), 64u * 1024);
  EXPECT_GT(rig.printer.writes[0].size() + 2 + 1000, 64u * 1024);  // the next line did not fit
  EXPECT_EQ(rig.printer.writes[0] + rig.printer.writes[1], expected);
}

TEST(PrintDevice, RowAndColumnAreUnsigned16Bit) {
  Rig rig;
  rig.device.SAY_AT(0, 65534, "ABC");  // the column wraps round to 1
  EXPECT_EQ(rig.device.print_column(), 1);
  rig.forget_taken();
  rig.device.SAY_AT(0, 3, "D");
  EXPECT_EQ(rig.taken(), "  D");
}

TEST(PrintDevice, SayPictWritesTheFormattedNumber) {
  Rig rig;
  rig.device.SAY_PICT(0, 2, 1500, "@B 9,999,999");
  rig.device.SAY_PICT(0, 14, 7, "999");
  EXPECT_EQ(rig.taken(),
            "  1,500    "
            "   "
            "  7");
  EXPECT_EQ(rig.device.print_column(), 17);
}

TEST(PrintDevice, ScreenSelectedWritesNothing) {
  Rig rig;
  rig.device.DEVICE_SELECT("SCREEN");
  rig.device.SAY_AT(3, 3, "X");
  rig.device.SAY_PICT(3, 3, 5, "999");
  EXPECT_EQ(rig.taken(), "");
  EXPECT_EQ(rig.device.print_row(), 0);
  rig.device.DEVICE_SELECT("print");  // the test is on upper case "PRIN"
  rig.device.SAY_AT(0, 0, "X");
  EXPECT_EQ(rig.taken(), "");
  rig.device.DEVICE_SELECT("PRINTER ON");
  rig.device.SAY_AT(0, 0, "X");
  EXPECT_EQ(rig.taken(), "X");
  EXPECT_EQ(rig.console(), "");
}

TEST(PrintDevice, ListFileGetsTheBytesAndEndsWithTheLastOne) {
  Rig rig;
  rig.memory.files.put("REPORT.PRN", "an older and much longer listing");
  rig.open("REPORT");
  EXPECT_TRUE(rig.device.list_file_open());
  EXPECT_EQ(rig.device.list_file_setting(), "REPORT.PRN");
  rig.device.SAY_AT(0, 0, "AB");
  rig.device.SAY_AT(1, 3, "\f");
  // Unbuffered: the bytes are in the file before anything is closed.
  EXPECT_EQ(rig.file("REPORT.PRN"), "AB\r\n   \f");
  rig.device.DEVICE_SELECT("SCREEN");
  EXPECT_EQ(rig.file("REPORT.PRN"), "AB\r\n   \f");
  EXPECT_EQ(rig.taken(), "");
}

TEST(PrintDevice, OpeningAnotherListFileLeavesTheFirstAsItWas) {
  Rig rig;
  rig.open("A.TXT");
  rig.device.SAY_AT(0, 0, "one");
  rig.open("B.TXT");
  rig.device.SAY_AT(0, 4, "two");
  EXPECT_EQ(rig.file("A.TXT"), "one");
  EXPECT_EQ(rig.file("B.TXT"), " two");
  rig.open("");
  EXPECT_FALSE(rig.device.list_file_open());
  rig.device.SAY_AT(0, 8, "!");  // the position goes on from where B.TXT ended
  EXPECT_EQ(rig.taken(), " !");
}

TEST(PrintDevice, DeviceNamesGoToThePrinterOrTheSerialPorts) {
  struct Case {
    const char* name;
    const char* created;
  };
  const Case cases[] = {
      {"PRN", nullptr},           {"prn", nullptr},          {"LPT1", nullptr},
      {"lpt2.lst", nullptr},      {"out\\PRN.TXT", nullptr}, {"COM1", "/dev/ttyS0"},
      {"com2.txt", "/dev/ttyS1"}, {"PRN X", "PRN X.PRN"},    {"", nullptr},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.memory.files.put("/dev/ttyS0", "");
    rig.memory.files.put("/dev/ttyS1", "");
    rig.open(c.name);
    rig.device.SAY_AT(0, 0, "L");
    if (c.created) {
      ASSERT_EQ(rig.creates(), 1u) << c.name;
      // A file is made as the temporary file beside it; a device is opened.
      const std::string made = rig.memory.calls.events().front().name;
      EXPECT_TRUE(made == c.created || made.starts_with("." + std::string(c.created) + ".korvide-"))
          << c.name << ": " << made;
      EXPECT_EQ(rig.file(c.created), "L") << c.name;
      EXPECT_EQ(rig.taken(), "") << c.name;
    } else {
      EXPECT_EQ(rig.creates(), 0u) << c.name;
      EXPECT_EQ(rig.taken(), "L") << c.name;
    }
  }
}

// A serial port is opened as the device it is; where there is none, nothing
// is made in its place and the open fails as for a missing file.
TEST(PrintDevice, AMissingSerialPortIsACreateErrorAndNothingIsMade) {
  for (const char* name : {"COM1", "com2.txt"}) {
    SCOPED_TRACE(name);
    Rig rig;
    rig.memory.files.put_directory("/dev");
    rig.input.answers = {"D"};
    rig.open(name);
    rig.device.SAY_AT(0, 0, "L");
    const std::string resolved = name == std::string("COM1") ? "COM1.PRN" : "com2.txt";
    EXPECT_EQ(rig.console(), "\r\nError TERM/2014  Create error: " + resolved +
                                 "\r\n(DOS Error 2)\r\nQuit, Retry, Default? ");
    EXPECT_EQ(rig.memory.files.paths(), std::vector<std::string>{});
    EXPECT_EQ(rig.taken(), "L");  // Default: the standard printer device
  }
}

constexpr const char* kCreateQuestion =
    "\r\nError TERM/2014  Create error: OUT\\REPORT.PRN\r\n(DOS Error 5)\r\nQuit, Retry, Default? ";

TEST(PrintDeviceCreate, RetryTriesAgainUntilItSucceeds) {
  Rig rig;
  rig.memory.files.put_directory("OUT");
  rig.memory.calls.refuse_creates("OUT\\REPORT.PRN", 5);
  rig.input.answers = {"r", {"R", [&] { rig.memory.calls.clear_faults("OUT\\REPORT.PRN"); }}};
  rig.open("OUT\\REPORT");
  EXPECT_EQ(rig.creates(), 3u);
  EXPECT_EQ(rig.console(), std::string(kCreateQuestion) + kCreateQuestion);
  EXPECT_TRUE(rig.device.list_file_open());
  rig.device.SAY_AT(0, 0, "AB");
  EXPECT_EQ(rig.file("out/report.prn"), "AB");
  EXPECT_EQ(rig.taken(), "");
}

TEST(PrintDeviceCreate, DefaultSendsTheListingToThePrinter) {
  Rig rig;
  // No directory OUT: the create fails by itself with "path not found".
  rig.input.answers = {"x", "D"};
  rig.open("OUT\\REPORT");
  EXPECT_EQ(rig.input.asked, 2);
  EXPECT_EQ(rig.console(),
            "\r\nError TERM/2014  Create error: OUT\\REPORT.PRN\r\n(DOS Error 3)"
            "\r\nQuit, Retry, Default? \r\nQuit, Retry, Default? ");
  EXPECT_FALSE(rig.device.list_file_open());
  EXPECT_EQ(rig.device.list_file_setting(), "OUT\\REPORT.PRN");
  rig.device.SAY_AT(1, 0, "AB");
  EXPECT_EQ(rig.taken(), "\r\nAB");
  EXPECT_EQ(rig.creates(), 1u);
}

TEST(PrintDeviceCreate, QuitEndsTheRunWithTheTrace) {
  Rig rig;
  rig.memory.files.put_directory("OUT");
  rig.memory.calls.refuse_creates("OUT\\REPORT.PRN", 5);
  rig.input.answers = {"Q"};
  failure::TraceFrame frame(rig.report, "MAIN", base::SourceLine::current());
  unsigned line = 0;
  try {
    line = __LINE__ + 1;
    rig.open("OUT\\REPORT");
    FAIL() << "the run went on";
  } catch (const base::RunEnded& ended) {
    EXPECT_EQ(ended.exit_code, 1);
  }
  EXPECT_EQ(rig.console(), std::string(kCreateQuestion) +
                               "\r\nError TERM/2014  Create error: OUT\\REPORT.PRN (DOS Error 5) "
                               "\r\nCalled from MAIN(" +
                               std::to_string(line) + ")");
  EXPECT_EQ(rig.creates(), 1u);
}

constexpr const char* kPrintQuestion =
    "\r\nError TERM/0  Print error\r\n(DOS Error 39)\r\nQuit, Retry? ";

TEST(PrintDeviceWrite, RetryResumesWithTheBytesNotYetTaken) {
  struct Case {
    const char* what;
    std::size_t limit;
    Say say;
    std::string file;
    std::uint16_t column;
  };
  const Case cases[] = {
      {"inside a text", 5, {0, 0, "ABCDEFGH"}, "ABCDEFGH", 8},
      {"inside a line end", 3, {2, 0, "X"}, "\r\n\r\nX", 1},
      {"inside the spaces", 70, {0, 100, "X"}, std::string(100, ' ') + "X", 101},
      {"before anything", 0, {0, 0, "Q"}, "Q", 1},
  };
  for (const Case& c : cases) {
    Rig rig;
    rig.open("L.TXT");
    rig.memory.calls.limit_writes("L.TXT", c.limit);
    // Retry while the disk is still full asks again; then space is freed.
    rig.input.answers = {"R", {"r", [&] { rig.memory.calls.clear_faults("L.TXT"); }}};
    rig.device.SAY_AT(c.say.row, c.say.column, c.say.text);
    EXPECT_EQ(rig.file("L.TXT"), c.file) << c.what;
    EXPECT_EQ(rig.console(), std::string(kPrintQuestion) + kPrintQuestion) << c.what;
    EXPECT_EQ(rig.device.print_row(), c.say.row) << c.what;
    EXPECT_EQ(rig.device.print_column(), c.column) << c.what;
  }
}

TEST(PrintDeviceWrite, QuitKeepsEveryByteAlreadyWritten) {
  Rig rig;
  rig.open("L.TXT");
  rig.device.SAY_AT(0, 0, "HEAD");
  rig.memory.calls.limit_writes("L.TXT", 7);  // "HEAD" counts: 3 more fit
  rig.device.SAY_AT(1, 0, "TAIL");
  // No answer at all (end of input) counts as Quit.
  EXPECT_THROW(rig.device.hand_over(), base::RunEnded);
  EXPECT_EQ(rig.written("L.TXT"), "HEAD\r\nT");
  EXPECT_EQ(rig.console(),
            std::string(kPrintQuestion) + "\r\nError TERM/0  Print error (DOS Error 39) ");
  // What was not taken is gone: nothing more reaches the file.
  rig.memory.calls.clear_faults("L.TXT");
  rig.device.hand_over();
  EXPECT_EQ(rig.written("L.TXT"), "HEAD\r\nT");
}

// The pieces wait to be handed over, but a write that fails is reported
// for the piece in which the first byte not taken lies, with the trace and
// call site that stood when that piece was put, not those standing now.
TEST(PrintDeviceWrite, TheTraceIsThatOfThePieceTheFailureFellIn) {
  for (std::size_t limit = 0; limit < 10; ++limit) {
    SCOPED_TRACE(limit);
    Rig rig;
    rig.open("L.TXT");
    failure::TraceFrame frame(rig.report, "MAIN", base::SourceLine::current());
    const unsigned a_line = __LINE__ + 1;
    rig.device.SAY_AT(0, 0, "AAAA");
    unsigned b_line = 0;
    unsigned inner_line = 0;  // where MAIN calls INNER
    {
      inner_line = __LINE__ + 1;
      failure::TraceFrame inner(rig.report, "INNER", base::SourceLine::current());
      b_line = __LINE__ + 1;
      rig.device.SAY_AT(1, 0, "BBBB");  // the line end and the text
    }
    // MAIN goes on to call another procedure before the bytes are handed over.
    unsigned later_line = 0;
    {
      later_line = __LINE__ + 1;
      failure::TraceFrame later(rig.report, "LATER", base::SourceLine::current());
    }
    rig.memory.calls.limit_writes("L.TXT", limit);
    EXPECT_THROW(rig.device.hand_over(), base::RunEnded);
    const std::string trace = limit < 4
                                  ? "\r\nCalled from MAIN(" + std::to_string(a_line) + ")"
                                  : "\r\nCalled from INNER(" + std::to_string(b_line) +
                                        ")\r\nCalled from MAIN(" + std::to_string(inner_line) + ")";
    EXPECT_EQ(rig.console(), std::string(kPrintQuestion) +
                                 "\r\nError TERM/0  Print error (DOS Error 39) " + trace);
    EXPECT_EQ(rig.written("L.TXT"), std::string("AAAA\r\nBBBB").substr(0, limit));
    // The procedures standing now are as they were.
    ASSERT_EQ(rig.report.trace().frames().size(), 1u);
    EXPECT_EQ(rig.report.trace().frames()[0].line, later_line);
  }
}

// Another failure is put to the user only after everything gathered has
// gone to the destination; a print failure on the way is put first.
TEST(PrintDeviceWrite, GatheredBytesGoOutBeforeAnyOtherFailureIsPut) {
  failure::Failure open_error;
  open_error.subsystem = "DBFCDX";
  open_error.subcode = 1003;
  open_error.description = "Open error";
  open_error.can_default = true;
  const std::string open_question = "\r\nError DBFCDX/1003  Open error\r\nQuit, Default? ";
  for (const bool refused_once : {false, true}) {
    SCOPED_TRACE(refused_once);
    Rig rig;
    rig.device.SAY_AT(0, 0, "AB");
    int writes = 0;
    if (refused_once) rig.printer.limit = [&](const std::string&) { return writes++ == 0 ? 0 : 9; };
    std::string seen;
    if (refused_once) rig.input.answers.push_back("R");
    rig.input.answers.push_back({"D", [&] { seen = rig.printer.taken_bytes; }});
    EXPECT_EQ(rig.report.raise(open_error), failure::Choice::Default);
    EXPECT_EQ(seen, "AB");
    EXPECT_EQ(rig.console(), refused_once ? kPrintQuestion + open_question : open_question);
  }
}

TEST(PrintDeviceWrite, EndOfFileMarkIsSkippedNotReported) {
  Rig rig;
  // A character device in text mode stops in front of 0x1A.
  rig.platform.printer_kind = platform::StreamKind::Device;
  rig.printer.limit = [](const std::string& offered) { return offered.find('\x1A'); };
  rig.device.SAY_AT(0, 1,
                    std::string("AB\x1A"
                                "CD\x1A\x1A"
                                "E"));
  EXPECT_EQ(rig.taken(), " ABCDE");
  const std::vector<std::string> writes = {
      " AB\x1A"
      "CD\x1A\x1A"
      "E",
      "CD\x1A\x1A"
      "E",
      "\x1A"
      "E",
      "E"};
  EXPECT_EQ(rig.printer.writes, writes);
  EXPECT_EQ(rig.device.print_column(), 9);  // the skipped marks count
  EXPECT_EQ(rig.console(), "");
}

TEST(PrintDeviceWrite, AnyOtherStopIsAPrintError) {
  Rig rig;
  int calls = 0;
  rig.printer.limit = [&](const std::string&) { return ++calls == 1 ? 1 : std::string::npos; };
  rig.input.answers = {"R"};
  rig.device.SAY_AT(0, 0, "ABC");
  EXPECT_EQ(rig.taken(), "ABC");
  const std::vector<std::string> writes = {"ABC", "BC"};
  EXPECT_EQ(rig.printer.writes, writes);
  EXPECT_EQ(rig.console(), kPrintQuestion);
}

// The text form: the same positions, each byte as its character in UTF-8, no
// CR; the parts of texts taken from files have their control bytes drawn.
struct TextFormRig : Rig {
  TextFormRig() { device.set_text_form(true); }
};

TEST(PrintDeviceTextForm, OwnBytesAreMappedAndFileTextsHaveTheirControlsDrawn) {
  struct Case {
    const char* what;
    std::string text;
    std::optional<FromFile> part;  // none: the program's own text
    std::string bytes;
  };
  const std::string controls("A\x01\x1B\r\n\x7F\x0C\x1A\x00Z", 10);
  const Case cases[] = {
      {"frame and letters", "\xC9\xCD Ab\xB3", std::nullopt, "\u2554\u2550 Ab\u2502"},
      {"own controls are only mapped, a form feed starts a line", controls, std::nullopt,
       std::string("A\x01\x1B\n\x7F\n\x0C\x1A\x00Z", 10)},
      {"a file text", controls, FromFile{}, "A\u263A\u2190\u266A\u25D9\u2302\u2640\u2192 Z"},
      {"part of a text", "\x01\x01\x01\x01\r", FromFile{1, 2}, "\x01\u263A\u263A\x01"},
      {"a part past the end", "\x01\x01", FromFile{1, 9}, "\x01\u263A"},
      {"an empty part", "\x07\x07", FromFile{1, 0}, "\x07\x07"},
      {"letters outside ASCII", "\x82t\xE9\xFF", FromFile{}, "\u00E9t\u0398\u00A0"},
  };
  for (const Case& c : cases) {
    TextFormRig rig;
    rig.device.SAY_AT(0, 1, "x");
    rig.forget_taken();
    if (c.part) {
      rig.device.SAY_AT(0, 2, c.text, *c.part);
    } else {
      rig.device.SAY_AT(0, 2, c.text);
    }
    EXPECT_EQ(rig.taken(), c.bytes) << c.what;
    // Columns count the code page's characters, whatever their UTF-8 length.
    EXPECT_EQ(rig.device.print_column(), 2 + c.text.size()) << c.what;
    EXPECT_EQ(rig.device.print_row(), 0) << c.what;
  }
}

// A part read by the table's code page: the text form writes its UTF-8 in
// place of its bytes and counts the columns it takes; the design's form
// keeps the bytes.
TEST(PrintDeviceTextForm, DecodedPartsTakeTheirOwnColumns) {
  struct Case {
    const char* what;
    std::string text;
    FromFile part;
    std::string bytes;
    std::size_t columns;
  };
  const auto decoded = [](std::size_t begin, std::size_t length, std::string utf8) {
    FromFile part{begin, length};
    part.utf8 = std::move(utf8);
    return part;
  };
  FromFile whole{0, 0};
  whole.whole_utf8 = "\u2554\u2550 CAF\u00E9 \u2550\u2557";
  const Case cases[] = {
      {"two-byte letters take a column each", "\xD0\xA8\xD0\x90", decoded(0, 4, "ША"), "ША", 2},
      {"wide characters two", "\xC9\xE8\xBC\xC6", decoded(0, 4, "设计"), "设计", 4},
      {"the bytes around the part stay the code page's", "<\xC9\xE8>", decoded(1, 2, "设"), "<设>",
       4},
      {"a control a code page gives is drawn as its byte's picture", std::string("\x01\x1B", 2),
       decoded(0, 2, std::string("\x01\x1B", 2)), "\u263A\u2190", 2},
      {"C1 controls too", "\x80", decoded(0, 1, "\u009B"), "\u00A2", 1},
      {"a whole text laid out anew", "\xC9\xCD CAF\xC3\xA9 \xCD\xBB", whole,
       "\u2554\u2550 CAF\u00E9 \u2550\u2557", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TextFormRig rig;
    rig.device.SAY_AT(0, 1, "x");
    rig.forget_taken();
    rig.device.SAY_AT(0, 2, c.text, c.part);
    EXPECT_EQ(rig.taken(), c.bytes);
    EXPECT_EQ(rig.device.print_column(), 2 + c.columns);
    // The design's form: the bytes, one column each.
    Rig design;
    design.device.SAY_AT(0, 0, c.text, c.part);
    EXPECT_EQ(design.taken(), c.text);
    EXPECT_EQ(design.device.print_column(), c.text.size());
  }
}

TEST(PrintDeviceTextForm, FileTextsGiveTheSameBytesWhenTheFormIsOff) {
  Rig rig;
  rig.device.SAY_AT(0, 0, "\xC9\x01\r", FromFile{});
  rig.device.SAY_AT(1, 0, "\x1B", FromFile{0, 1});
  EXPECT_EQ(rig.taken(), "\xC9\x01\r\r\n\x1B");
}

TEST(PrintDeviceTextForm, PagesAndLinesOfTheTextFormAndABareCRIsNoByte) {
  for (const auto kind : {platform::StreamKind::Pipe, platform::StreamKind::Terminal}) {
    TextFormRig rig;
    rig.platform.printer_kind = kind;
    rig.device.SAY_AT(2, 70, "\xCD");
    rig.device.SAY_AT(2, 1, "Y");
    rig.device.SAY_AT(0, 0, "Z");
    rig.device.hand_over();
    const std::vector<std::string> pages = {"\n\n" + std::string(70, ' ') + "\u2550 Y", "\n\fZ"};
    const std::vector<std::string> lines = {"\n", "\n", std::string(70, ' ') + "\u2550 Y", "\n\f",
                                            "Z"};
    EXPECT_EQ(rig.printer.writes, kind == platform::StreamKind::Pipe ? pages : lines);
  }
}

TEST(PrintDeviceTextForm, RetryResumesInsideACharacter) {
  struct Case {
    const char* what;
    std::size_t limit;
    Say say;
    std::string file;
  };
  const Case cases[] = {
      {"inside a frame character", 4, {0, 0, "A\xC9\xBB"}, "A\u2554\u2557"},
      {"between line ends", 1, {2, 0, "\xBA"}, "\n\n\u2551"},
  };
  for (const Case& c : cases) {
    TextFormRig rig;
    rig.open("L.TXT");
    rig.memory.calls.limit_writes("L.TXT", c.limit);
    rig.input.answers = {{"R", [&] { rig.memory.calls.clear_faults("L.TXT"); }}};
    rig.device.SAY_AT(c.say.row, c.say.column, c.say.text);
    EXPECT_EQ(rig.file("L.TXT"), c.file) << c.what;
    EXPECT_EQ(rig.console(), kPrintQuestion) << c.what;
  }
}

TEST(PrintDeviceTextForm, AnEndOfFileMarkInAFileTextIsDrawnNotSkipped) {
  TextFormRig rig;
  rig.printer.limit = [](const std::string& offered) { return offered.find('\x1A'); };
  rig.device.SAY_AT(0, 0,
                    "a\x1A"
                    "b",
                    FromFile{});
  EXPECT_EQ(rig.taken(), "a\u2192b");
  EXPECT_EQ(rig.printer.writes.size(), 1u);
  EXPECT_EQ(rig.console(), "");
}

// A form feed starts a line in both text forms: after a text a line end
// comes first, and the blanks that only led up to it are left out; blanks
// before anything else stay.
TEST(PrintDeviceTextForm, EveryFormFeedStartsALine) {
  using Form = PrintDevice::Form;
  struct Case {
    const char* what;
    std::vector<Say> says;
    std::string bytes;
  };
  const Case cases[] = {
      {"the final form feed after the page number",
       {{0, 37, "Page 2"}, {0, 50, "\f"}},
       std::string(37, ' ') + "Page 2\n\f"},
      {"a new page after the page number", {{1, 3, "Page 1"}, {0, 0, "X"}}, "\n   Page 1\n\fX"},
      {"a form feed after a line end", {{0, 0, "A"}, {1, 0, "\f"}}, "A\n\f"},
      {"a form feed at the very start", {{0, 0, "\fB"}}, "\fB"},
      {"two form feeds", {{0, 0, "A\f\f"}}, "A\n\f\f"},
      {"blanks before a text", {{0, 2, "A"}, {0, 6, "B"}}, "  A   B"},
      {"blanks before a form feed inside a text", {{0, 0, "A"}, {0, 4, " \f"}}, "A    \n\f"},
  };
  for (const Form form : {Form::Text, Form::Plain}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Rig rig;
      rig.device.set_form(form);
      for (const Say& say : c.says) rig.device.SAY_AT(say.row, say.column, say.text);
      EXPECT_EQ(rig.taken(), c.bytes) << (form == Form::Text ? "text form" : "plain form");
    }
  }
  // The design's bytes are the design's.
  Rig rig;
  rig.device.SAY_AT(0, 37, "Page 2");
  rig.device.SAY_AT(0, 50, "\f");
  EXPECT_EQ(rig.taken(), std::string(37, ' ') + "Page 2" + std::string(7, ' ') + "\f");
}

// A terminal that does not speak UTF-8: the frame in ASCII, and every byte of
// a file text outside printable ASCII as "?". Without a UTF-8 terminal the
// design's bytes stay, but at a terminal no control byte of a file reaches it.
TEST(PrintDeviceTextForm, PlainFormAndTheDesignsBytesAtATerminal) {
  using Form = PrintDevice::Form;
  using platform::StreamKind;
  const std::string own = "\xC9\xCD\xBB\xBA\xB3\xC4\xC7\xB6\xC2\xC1\xCF\xC8\xBC\r\x82";
  const std::string from_file("a\x82\xCD\x1B[2J\x07\x7F\x00\r\n\x0C\x1A~", 15);
  struct Case {
    const char* what;
    Form form;
    StreamKind kind;
    std::string own, from_file;
  };
  const Case cases[] = {
      {"plain", Form::Plain, StreamKind::Terminal, "+=+||-+++++++?", "a???[2J???????~"},
      {"plain to a pipe too", Form::Plain, StreamKind::Pipe, "+=+||-+++++++?", "a???[2J???????~"},
      {"the design's bytes at a terminal", Form::Design, StreamKind::Terminal, own,
       "a\x82\xCD?[2J???????~"},
      {"the design's bytes elsewhere", Form::Design, StreamKind::Pipe, own, from_file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    rig.platform.printer_kind = c.kind;
    rig.device.set_form(c.form);
    rig.device.SAY_AT(0, 0, own);
    EXPECT_EQ(rig.taken(), c.own);
    rig.forget_taken();
    rig.device.SAY_AT(0, 20, from_file, FromFile{});
    EXPECT_EQ(rig.taken(), std::string(5, ' ') + c.from_file);
    EXPECT_EQ(rig.device.print_column(), 20 + from_file.size());
  }
}

TEST(PrintDevice, AtATerminalOnlyWhileStandardOutputIsOne) {
  using platform::StreamKind;
  for (const StreamKind kind :
       {StreamKind::Terminal, StreamKind::Pipe, StreamKind::RegularFile, StreamKind::Device}) {
    Rig rig;
    rig.platform.printer_kind = kind;
    rig.open("");
    EXPECT_EQ(rig.device.at_terminal(), kind == StreamKind::Terminal);
    rig.open("OUT.TXT");
    EXPECT_FALSE(rig.device.at_terminal()) << "a list file";
  }
}

}  // namespace
}  // namespace korvide::output

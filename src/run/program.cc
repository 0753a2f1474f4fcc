#include "run/program.h"

#include <vector>

#include "base/dos_error.h"
#include "base/run_end.h"
#include "run/console_line.h"
#include "run/exit_code.h"
#include "run/help.h"
#include "run/main_run.h"

namespace korvide::run {
namespace {

// Passes the bytes of a stream on and remembers the last one taken, so that
// the run can end a line the stream left open.
template <class Stream>
class LineEndWatch : public Stream {
 public:
  explicit LineEndWatch(Stream& inner) : inner_(inner) {}
  using Stream::write;
  platform::WriteResult write(std::span<const std::uint8_t> bytes) override {
    platform::WriteResult result = inner_.write(bytes);
    if (result.taken > 0) {
      before_last_ = result.taken > 1 ? std::optional(bytes[result.taken - 2]) : last_;
      last_ = bytes[result.taken - 1];
    }
    return result;
  }
  // Something was written and it did not end a line. A form feed right
  // after a line end starts a line of its own and leaves the cursor at its
  // start.
  bool line_open() const {
    if (!last_ || *last_ == '\n') return false;
    return !(*last_ == '\f' && before_last_ == '\n');
  }

 protected:
  Stream& inner_;

 private:
  std::optional<std::uint8_t> last_;
  std::optional<std::uint8_t> before_last_;
};

// The design's console lines start with CR LF and end without one, as the
// DOS prompt supplied the line end; the run supplies it here.
class ConsoleLineEndWatch : public LineEndWatch<platform::Console> {
 public:
  ConsoleLineEndWatch(platform::Console& inner, bool colour_set)
      : LineEndWatch(inner), colour_set_(colour_set) {}
  using LineEndWatch::write;
  platform::WriteResult write(std::span<const std::uint8_t> bytes) override {
    if (colour_paused_) {
      resume_console_color(inner_);
      colour_paused_ = false;
    }
    return LineEndWatch::write(bytes);
  }
  // Terminal sequences are no text: they pass unseen.
  platform::WriteResult write_control(std::string_view sequence, std::string_view undo) override {
    return inner_.write_control(sequence, undo);
  }
  bool is_terminal() override { return inner_.is_terminal(); }

  // The colour is the console's: listing bytes drawn on the same screen
  // get the terminal's own colours, and the next console text the
  // console's again.
  void pause_colour() {
    if (!colour_set_ || colour_paused_) return;
    restore_console_color(inner_);
    colour_paused_ = true;
  }
  // Whether the terminal's own colours still have to be restored.
  bool colour_shown() const { return colour_set_ && !colour_paused_; }

 private:
  bool colour_set_;
  bool colour_paused_ = false;
};

// A listing in the design's bytes ends with its page eject, which a terminal
// takes as a line feed that keeps the column: the shell prompt would stand
// in the middle of the line below "Page n". At a terminal the run ends that
// line itself, with a line feed, which the terminal turns into a line end.
//
// When standard error is a terminal too, both reach the same screen: a
// console line left open (a NOTE, or a question answered with Default)
// is ended on the console before the listing's first byte, so that the
// listing begins at column 1 and not after the console's text, and the
// listing is drawn in the terminal's colours, not the console's.
class PrinterLineEndWatch : public LineEndWatch<platform::ByteSink> {
 public:
  PrinterLineEndWatch(platform::ByteSink& inner, ConsoleLineEndWatch* same_screen)
      : LineEndWatch(inner), same_screen_(same_screen) {}
  using LineEndWatch::write;
  platform::WriteResult write(std::span<const std::uint8_t> bytes) override {
    if (same_screen_ != nullptr) {
      if (same_screen_->line_open()) same_screen_->write(std::string_view("\r\n"));
      same_screen_->pause_colour();
    }
    return LineEndWatch::write(bytes);
  }

 private:
  ConsoleLineEndWatch* same_screen_;
};

// The help or version text on standard output: a text that did not reach it
// (a full disk, a closed stream) is said on standard error, and the run
// fails, so that `korvide --help >file` in a script cannot pass in silence.
int write_info(platform::Platform& platform, std::string_view text) {
  const platform::WriteResult written = platform.printer_kind == platform::StreamKind::ClosedAtStart
                                            ? platform::WriteResult{0, base::dos::kInvalidHandle}
                                            : platform.printer.write(text);
  if (written.taken == text.size()) return 0;
  platform.console.write("korvide: standard output did not take the text (DOS Error " +
                         std::to_string(written.dos_error) + ")\r\n");
  return 1;
}

}  // namespace

int run_program(const std::vector<std::string>& words, platform::Platform& platform) {
  // Words beginning with "//" belong to the environment, not to the program.
  std::vector<std::string> taken;
  for (const std::string& word : words) {
    if (!word.starts_with("//")) taken.push_back(word);
  }

  // Help and version go to standard output, and nothing else happens.
  switch (info_request(taken)) {
    case InfoRequest::Help: return write_info(platform, help_text());
    case InfoRequest::Version: return write_info(platform, version_text());
    case InfoRequest::None: break;
  }

  // The colour sequences are no console text: a good run that wrote
  // nothing else needs no line end.
  const bool colour_set = CONSOLE_COLOR(platform.console, platform.environment);
  ConsoleLineEndWatch console(platform.console, colour_set);
  const bool printer_at_terminal = platform.printer_kind == platform::StreamKind::Terminal;
  PrinterLineEndWatch printer(platform.printer,
                              printer_at_terminal && console.is_terminal() ? &console : nullptr);
  platform::Platform watched{platform.files,       console,
                             platform.input,       printer_at_terminal ? printer : platform.printer,
                             platform.environment, platform.printer_kind,
                             platform.printer_file};
  auto finish = [&] {
    if (printer.line_open()) platform.printer.write(std::string_view("\n"));
    if (console.line_open()) platform.console.write(std::string_view("\r\n"));
    if (console.colour_shown()) restore_console_color(platform.console);
  };

  Run run(watched);
  int code = 0;
  try {
    MAIN(run, taken);
    code = run.exit_code;
    // A failure's code tells more than a warning's.
    if (code == 0 && run.warned && run.state.LCHECK) code = exit_code::kWarnings;
  } catch (const base::RunEnded& end) {
    // Quit ends the whole run; a table that failed before it still names
    // the run's exit code.
    code = run.exit_code != 0 ? run.exit_code : end.exit_code;
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return code;
}

}  // namespace korvide::run

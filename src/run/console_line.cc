/*
 * Sends console lines as one string each, switches the console between bright white on black and
 * the terminal's own attributes, and ends a run by throwing base::RunEnded, so that destructors
 * such as ListFile's still clean up on the way out.
 */
#include "run/console_line.h"

#include "base/run_end.h"

namespace korvide::run {
namespace {
// Bold (high intensity) white on a black background; then back to the
// terminal's own attributes.
constexpr std::string_view kBrightWhiteOnBlack = "\x1b[1;37;40m";
constexpr std::string_view kTerminalColours = "\x1b[0m";
}  // namespace

void SAY_LINE(platform::Console& console, std::optional<std::string_view> text) {
  std::string bytes = "\r\n";
  if (text) bytes += *text;
  console.write(bytes);
}

bool CONSOLE_COLOR(platform::Console& console, const platform::Environment& environment) {
  if (!console.is_terminal()) return false;
  const std::optional<std::string> no_color = environment.variable("NO_COLOR");
  if (no_color && !no_color->empty()) return false;
  // An unset TERM comes back as an empty optional, which does not equal "dumb", so the colour is
  // still sent.
  if (environment.variable("TERM") == "dumb") return false;
  resume_console_color(console);
  return true;
}

void resume_console_color(platform::Console& console) {
  console.write_control(kBrightWhiteOnBlack, kTerminalColours);
}

void restore_console_color(platform::Console& console) {
  console.write_control(kTerminalColours, {});
}

void END_RUN(int exit_code) { throw base::RunEnded{exit_code}; }

}  // namespace korvide::run

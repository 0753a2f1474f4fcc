// The console writer: every console text of the program is a new line (CR LF)
// followed by the text, never by its own line end. Also the console colour
// and the end of the run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/environment.h"

namespace korvide::run {

// Starts a new console line, then writes the text, if any.
void SAY_LINE(platform::Console& console, std::optional<std::string_view> text = std::nullopt);

// Sets bright white on black for all later console output. Only a terminal
// gets the colour, and not when NO_COLOR is set and not empty or TERM is
// "dumb"; returns whether it was sent, so that the end of the run knows to
// restore the terminal's own colours.
bool CONSOLE_COLOR(platform::Console& console, const platform::Environment& environment);
void restore_console_color(platform::Console& console);
// Sets the console colour again after restore_console_color.
void resume_console_color(platform::Console& console);

// Ends the run at once with the given exit code; only run_program stops it.
[[noreturn]] void END_RUN(int exit_code);

}  // namespace korvide::run

// What the run has changed at the terminal, kept where a signal handler can
// reach it: the mode of standard input while a single key is read, the
// sequence that takes the console colour back, and the temporary files not
// yet put in place. On SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE the
// temporary files are removed and the terminal is put back, then the run
// ends by that same signal, so the caller still learns how it ended.
#pragma once

#include <termios.h>

#include <string>
#include <string_view>

namespace korvide::platform {

// Asks for the handlers, which are installed once there is something to
// put back; a signal that was ignored at start stays ignored.
void install_terminal_restore();

// The mode to put back on standard input, or none.
void remember_terminal_mode(const termios& saved);
void forget_terminal_mode();

// The bytes that restore the console's colours (at most 31), or none when
// `undo` is empty.
void remember_colour_undo(std::string_view undo);

// A temporary file's host path, noted before the file is made, so that a
// signal removes it; forgotten once it is renamed or erased. At most a few
// are noted at once (a path too long to keep is not removed by a signal).
void remember_temporary_file(const std::string& path);
void forget_temporary_file(const std::string& path);

}  // namespace korvide::platform

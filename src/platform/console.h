// The console: the byte stream the user reads messages on (standard error)
// and the answers the user types (standard input).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/byte_sink.h"

namespace korvide::platform {

// Texts go through write(): at a terminal the POSIX console shows a control
// byte in them (other than its own CR and LF) as "?", so that no name can
// send the terminal a command. The program's own sequences go through
// write_control().
class Console : public ByteSink {
 public:
  // True when the console is a terminal, so colour sequences may be sent.
  virtual bool is_terminal() = 0;
  using ByteSink::write;
  // Sends a terminal sequence as it is. `undo` is what takes it back (empty
  // when this is itself the undoing); the POSIX console keeps it, so that a
  // run ended by a signal still leaves the terminal as it found it.
  virtual WriteResult write_control(std::string_view sequence, std::string_view undo) {
    (void)undo;
    return write(sequence);
  }
};

class Input {
 public:
  virtual ~Input() = default;
  // One answer: a line, or a single key at a terminal. No value at the end
  // of input or when input cannot be read.
  virtual std::optional<std::string> read_answer() = 0;
};

}  // namespace korvide::platform

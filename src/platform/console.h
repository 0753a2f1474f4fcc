// The console: the byte stream the user reads messages on (standard error)
// and the answers the user types (standard input).
#pragma once

#include <optional>
#include <string>

#include "platform/byte_sink.h"

namespace korvide::platform {

class Console : public ByteSink {
 public:
  // True when the console is a terminal, so colour sequences may be sent.
  virtual bool is_terminal() = 0;
  using ByteSink::write;
};

class Input {
 public:
  virtual ~Input() = default;
  // One answer: a line, or a single key at a terminal. No value at the end
  // of input or when input cannot be read.
  virtual std::optional<std::string> read_answer() = 0;
};

}  // namespace korvide::platform

// Everything the program takes from the operating system, handed down from
// main. Tests pass an in-memory platform instead of the POSIX one.
#pragma once

#include <optional>

#include "platform/byte_sink.h"
#include "platform/console.h"
#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/stream_kind.h"

namespace korvide::platform {

// run_program hands every field on to a copy with a watched console: a new
// field must be added there too.
struct Platform {
  FileSystem& files;
  Console& console;   // standard error: messages, the failure report
  Input& input;       // standard input: answers to the failure report
  ByteSink& printer;  // standard output: the standard printer device
  const Environment& environment = no_environment();
  // What standard output was at start; a platform that does not say is a pipe.
  StreamKind printer_kind = StreamKind::Pipe;
  // The file standard output writes to, when it is a regular file: the
  // listing must never go onto one of its own inputs.
  std::optional<FileId> printer_file = std::nullopt;
};

}  // namespace korvide::platform

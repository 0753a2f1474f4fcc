// The platform on POSIX: files through open/flock/pread, the console on
// standard error, answers from standard input, the printer on standard output.
#pragma once

#include <memory>
#include <optional>

#include "platform/platform.h"
#include "platform/standard_streams.h"

namespace korvide::platform {

// What the descriptor is now: closed, a terminal, another character or block
// device, a regular file, or a pipe or socket; of a regular file, which one
// (`regular`, when given).
StreamKind stream_kind_of(int fd, std::optional<FileId>* regular = nullptr);

class PosixPlatform {
 public:
  PosixPlatform();
  ~PosixPlatform();
  Platform& platform() { return platform_; }
  const StandardStreams& streams() const { return streams_; }

 private:
  // First of all, so that the guard runs before anything else is opened;
  // what standard output was is found on what the guard left.
  StandardStreams streams_;
  // Standard output, when it is a regular file: a list file must not be it.
  std::optional<FileId> printer_file_;
  StreamKind printer_kind_;
  std::unique_ptr<FileSystem> files_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<Input> input_;
  std::unique_ptr<ByteSink> printer_;
  PosixEnvironment environment_;
  Platform platform_;
};

}  // namespace korvide::platform

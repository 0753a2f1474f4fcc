#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace korvide::platform {
namespace {

bool closed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// The lowest free descriptor is the one taken, and the lower ones are
// already open (guarded in order), so /dev/null lands on `fd` itself.
bool guard(int fd, int flags) {
  if (!closed(fd)) return false;
  int null = ::open("/dev/null", flags);
  if (null >= 0 && null != fd) {
    ::dup2(null, fd);
    ::close(null);
  }
  return true;
}

}  // namespace

StandardStreams guard_standard_streams() {
  StandardStreams streams;
  streams.input_closed = guard(0, O_RDONLY);
  streams.output_closed = guard(1, O_WRONLY);
  streams.error_closed = guard(2, O_WRONLY);
  return streams;
}

}  // namespace korvide::platform

#include "platform/standard_streams.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace korvide::platform {
namespace {

bool closed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// Which of 0, 1 and 2 are closed, asked in one call: poll marks a closed
// descriptor POLLNVAL, and with no events asked and no wait it tells
// nothing else. Where poll fails, each is asked on its own.
std::array<bool, 3> closed_streams() {
  std::array<pollfd, 3> polled{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}};
  std::array<bool, 3> out{};
  if (::poll(polled.data(), polled.size(), 0) >= 0) {
    for (std::size_t fd = 0; fd < out.size(); ++fd) out[fd] = (polled[fd].revents & POLLNVAL) != 0;
    return out;
  }
  for (std::size_t fd = 0; fd < out.size(); ++fd) out[fd] = closed(static_cast<int>(fd));
  return out;
}

// The lowest free descriptor is the one taken, and the lower ones are
// already open (guarded in order), so /dev/null lands on `fd` itself.
bool guard(int fd, bool is_closed, int flags) {
  if (!is_closed) return false;
  int null = ::open("/dev/null", flags);
  if (null >= 0 && null != fd) {
    ::dup2(null, fd);
    ::close(null);
  }
  return true;
}

}  // namespace

StandardStreams guard_standard_streams() {
  const std::array<bool, 3> closed = closed_streams();
  StandardStreams streams;
  streams.input_closed = guard(0, closed[0], O_RDONLY);
  streams.output_closed = guard(1, closed[1], O_WRONLY);
  streams.error_closed = guard(2, closed[2], O_WRONLY);
  return streams;
}

}  // namespace korvide::platform

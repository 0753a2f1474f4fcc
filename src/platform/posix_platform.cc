#include "platform/posix_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>

#include "base/dos_error.h"
#include "platform/dos_error.h"
#include "platform/posix_file_system.h"
#include "platform/terminal_restore.h"

namespace korvide::platform {

namespace dos = base::dos;
namespace {

// Writes everything it can to one descriptor; a short write is reported.
class FdSink : public Console {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  using Console::write;
  WriteResult write(std::span<const std::uint8_t> bytes) override { return write_all(bytes); }
  bool is_terminal() override { return ::isatty(fd_) == 1; }

 protected:
  WriteResult write_all(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        // A stream left non-blocking by whoever gave it to us (a pipe that
        // is full for now) is waited on, as a blocking one would be.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
          pollfd ready{fd_, POLLOUT, 0};
          if (::poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
        }
        return {done, dos_error_from_errno(errno)};
      }
      if (n == 0) return {done, dos::kGeneralFailure};
      done += static_cast<std::size_t>(n);
    }
    return {done, 0};
  }

 private:
  int fd_;
};

bool is_control(std::uint8_t byte) {
  return (byte < 0x20 && byte != '\r' && byte != '\n') || byte == 0x7F;
}

// Standard error as the console. At a terminal a text's control bytes are
// shown as "?": a table or file name could otherwise move the cursor,
// change colours or retitle the window. To a file or pipe the bytes pass
// as they are.
class ConsoleSink : public FdSink {
 public:
  ConsoleSink() : FdSink(2), terminal_(::isatty(2) == 1) {}
  using FdSink::write;
  WriteResult write(std::span<const std::uint8_t> bytes) override {
    if (!terminal_ || std::none_of(bytes.begin(), bytes.end(), is_control)) {
      return write_all(bytes);
    }
    std::vector<std::uint8_t> shown(bytes.begin(), bytes.end());
    std::replace_if(shown.begin(), shown.end(), is_control, std::uint8_t{'?'});
    return write_all(shown);
  }
  bool is_terminal() override { return terminal_; }
  WriteResult write_control(std::string_view sequence, std::string_view undo) override {
    // Kept before the change is sent, dropped once the undoing is: a signal
    // in between at most restores twice.
    if (!undo.empty()) remember_colour_undo(undo);
    const WriteResult result = write_all(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(sequence.data()), sequence.size()));
    if (undo.empty()) remember_colour_undo({});
    return result;
  }

 private:
  bool terminal_;
};

// Answers from standard input: a single key at a terminal, else a line.
class StdinInput : public Input {
 public:
  static constexpr std::size_t kLongestAnswer = 4096;

  std::optional<std::string> read_answer() override {
    if (::isatty(0) == 1) return read_key();
    std::string line;
    char c;
    for (;;) {
      ssize_t n = ::read(0, &c, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return line.empty() ? std::nullopt : std::optional<std::string>(line);
      if (c == '\n') return line;
      // A line this long is no answer but input that cannot be read (a
      // device of endless bytes, say), which is Quit: reading on would
      // never end.
      if (line.size() == kLongestAnswer) return std::nullopt;
      line.push_back(c);
    }
  }

 private:
  static std::optional<std::string> read_key() {
    termios saved{};
    if (::tcgetattr(0, &saved) != 0) return std::nullopt;
    termios raw = saved;
    // ISIG off as well: Ctrl-C must not kill the run while the terminal
    // is in this mode, so it comes in as a key, and the terminal is put
    // back before the run ends by it.
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Known to the signal handlers before the mode changes, so that a run
    // killed while it waits gives the terminal its echo back.
    remember_terminal_mode(saved);
    ::tcsetattr(0, TCSANOW, &raw);
    char c = 0;
    ssize_t n;
    do {
      n = ::read(0, &c, 1);
    } while (n < 0 && errno == EINTR);
    ::tcsetattr(0, TCSANOW, &saved);
    forget_terminal_mode();
    // Ctrl-C at the question is what it is everywhere else: the end of the
    // whole run, by SIGINT (its handler removes what the run was making).
    // Where SIGINT is ignored it is the end of input, as Ctrl-D is.
    if (n == 1 && c == 3) ::raise(SIGINT);
    if (n <= 0 || c == 3 || c == 4) return std::nullopt;  // end of input, Ctrl-C, Ctrl-D
    return std::string(1, c);
  }
};

}  // namespace

StreamKind stream_kind_of(int fd, std::optional<FileId>* regular) {
  // fstat fails on a closed descriptor (EBADF) as it does on nothing else
  // a standard stream can be.
  struct stat st {};
  if (::fstat(fd, &st) != 0) return StreamKind::ClosedAtStart;
  if (S_ISREG(st.st_mode)) {
    if (regular) {
      *regular =
          FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    }
    return StreamKind::RegularFile;
  }
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return StreamKind::Pipe;
  if (::isatty(fd) == 1) return StreamKind::Terminal;
  return StreamKind::Device;
}

PosixPlatform::PosixPlatform()
    : streams_(guard_standard_streams()),
      printer_kind_(streams_.output_closed ? StreamKind::ClosedAtStart
                                           : stream_kind_of(1, &printer_file_)),
      files_(make_posix_file_system()),
      console_(std::make_unique<ConsoleSink>()),
      input_(std::make_unique<StdinInput>()),
      printer_(std::make_unique<FdSink>(1)),
      platform_{*files_,      *console_,     *input_,      *printer_,
                environment_, printer_kind_, printer_file_} {
  // A file grown past the size limit is a full disk (EFBIG), reported as
  // such, rather than a run killed in the middle of a write.
  ::signal(SIGXFSZ, SIG_IGN);
  install_terminal_restore();
}

PosixPlatform::~PosixPlatform() = default;

}  // namespace korvide::platform

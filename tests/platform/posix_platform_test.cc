// The console, the answers and the printer of the POSIX platform, seen from
// a child process whose standard streams are pipes or a pseudo-terminal.
#include "platform/posix_platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace korvide::platform {
namespace {

std::string drain(int fd) {
  std::string out;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<std::size_t>(n));
  return out;
}

// Runs `body` in a child with the given descriptors as its standard input,
// output and error (-1 keeps the parent's), while `meanwhile` runs here;
// returns what the child reports.
std::string in_child(
    int in, int out, int err, const std::function<std::string()>& body,
    const std::function<void()>& meanwhile = [] {}) {
  int report[2];
  if (::pipe(report) != 0) return "<no pipe>";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    if (in >= 0) ::dup2(in, 0);
    if (out >= 0) ::dup2(out, 1);
    if (err >= 0) ::dup2(err, 2);
    ::alarm(5);
    std::string result = body();
    (void)!::write(report[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(report[1]);
  meanwhile();
  std::string result = drain(report[0]);
  ::close(report[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<killed>";
  return result;
}

std::string shown(const std::optional<std::string>& answer) {
  return answer ? "[" + *answer + "]" : "<end>";
}

TEST(PosixPlatform, AnswersAreLinesUntilTheEndOfInput) {
  int in[2], out[2], err[2];
  ASSERT_EQ(::pipe(in), 0);
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::pipe(err), 0);
  const std::string typed = "retry\n\nq\r\nD";  // the last line has no line end
  ASSERT_EQ(::write(in[1], typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  ::close(in[1]);
  std::string seen = in_child(in[0], out[1], err[1], [] {
    PosixPlatform posix;
    Platform& p = posix.platform();
    std::string result = p.console.is_terminal() ? "tty " : "pipe ";
    p.console.write(std::string_view("\r\nError"));
    p.printer.write(std::string_view("page\f"));
    for (int i = 0; i < 5; ++i) result += shown(p.input.read_answer());
    return result;
  });
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  EXPECT_EQ(seen, "pipe [retry][][q\r][D]<end>");
  EXPECT_EQ(drain(err[0]), "\r\nError");
  EXPECT_EQ(drain(out[0]), "page\f");
  ::close(out[0]);
  ::close(err[0]);
}

// Waits until the terminal's line discipline has been taken out of
// canonical mode, i.e. until the child is waiting for a single key.
bool wait_for_key_mode(int terminal) {
  for (int i = 0; i < 5000; ++i) {
    termios now{};
    if (::tcgetattr(terminal, &now) == 0 && !(now.c_lflag & ICANON)) return true;
    ::usleep(1000);
  }
  return false;
}

// At a terminal one key is an answer. Ctrl-C there ends the whole run by
// SIGINT, the terminal put back first; where SIGINT is ignored (nohup) it is
// the end of input, which is Quit.
TEST(PosixPlatform, AtATerminalOneKeyIsAnAnswerAndCtrlCEndsTheRun) {
  for (const bool ignored : {true, false}) {
    SCOPED_TRACE(ignored ? "SIGINT ignored" : "SIGINT as it comes");
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
      GTEST_SKIP() << "no pseudo-terminals here";
    }
    int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    int between[2];
    ASSERT_EQ(::pipe(between), 0);
    bool typed = true;
    std::string seen = in_child(
        slave, -1, slave,
        [&] {
          ::signal(SIGINT, ignored ? SIG_IGN : SIG_DFL);
          PosixPlatform posix;
          Platform& p = posix.platform();
          std::string result = p.console.is_terminal() ? "tty " : "pipe ";
          result += shown(p.input.read_answer());
          (void)!::write(between[1], "1", 1);
          result += shown(p.input.read_answer());
          termios after{};
          ::tcgetattr(0, &after);
          bool cooked =
              (after.c_lflag & ECHO) && (after.c_lflag & ICANON) && (after.c_lflag & ISIG);
          return result + (cooked ? " restored" : " left raw");
        },
        // Each key is typed while a question waits for it, as at a keyboard;
        // the child says when it has taken the first.
        [&] {
          char ignored_byte;
          typed = wait_for_key_mode(slave) && ::write(master, "r", 1) == 1 &&
                  ::read(between[0], &ignored_byte, 1) == 1 && wait_for_key_mode(slave) &&
                  ::write(master, "\x03", 1) == 1;
        });
    termios left{};
    ::tcgetattr(slave, &left);
    ::close(between[0]);
    ::close(between[1]);
    ::close(slave);
    ::close(master);
    EXPECT_TRUE(typed);
    EXPECT_EQ(seen, ignored ? "tty [r]<end> restored" : "<killed>");
    EXPECT_TRUE((left.c_lflag & ECHO) && (left.c_lflag & ICANON) && (left.c_lflag & ISIG));
  }
}

// A standard output left non-blocking by whoever handed it over (a full
// pipe answers EAGAIN) is waited on until it takes the bytes, as a blocking
// one would be, rather than the write failing.
TEST(PosixPlatform, ANonBlockingFullPipeOnStandardOutputIsWaitedOn) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ASSERT_EQ(::fcntl(pipe_ends[1], F_SETFL, ::fcntl(pipe_ends[1], F_GETFL) | O_NONBLOCK), 0);
  const std::string bytes(256 * 1024, 'x');  // several times what a pipe holds
  std::string received;
  const std::string seen = in_child(
      -1, pipe_ends[1], -1,
      [&] {
        ::close(pipe_ends[0]);
        PosixPlatform posix;
        const WriteResult written = posix.platform().printer.write(bytes);
        ::close(1);
        return std::to_string(written.taken) + " taken, error " + std::to_string(written.dos_error);
      },
      [&] {
        ::close(pipe_ends[1]);
        ::usleep(200 * 1000);  // the pipe is full and the child waits
        received = drain(pipe_ends[0]);
      });
  ::close(pipe_ends[0]);
  EXPECT_EQ(seen, std::to_string(bytes.size()) + " taken, error 0");
  EXPECT_EQ(received.size(), bytes.size());
}

const char* kind_name(StreamKind kind) {
  switch (kind) {
    case StreamKind::Terminal: return "terminal";
    case StreamKind::Pipe: return "pipe";
    case StreamKind::RegularFile: return "regular file";
    case StreamKind::Device: return "device";
    case StreamKind::ClosedAtStart: return "closed";
  }
  return "?";
}

// What standard output was is found when the platform is made, before the
// program opens anything that could take a closed descriptor's number.
TEST(PosixPlatform, KnowsWhatStandardOutputWasAtStart) {
  const testing::TempDir dir;
  const std::string file = dir / "out";
  int regular = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  int null_device = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  int socket_ends[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, socket_ends), 0);
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  int terminal = -1;
  if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
    terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(regular, 0);
  ASSERT_GE(null_device, 0);

  struct Case {
    const char* what;
    int fd;  // -1: closed
    const char* expected;
  };
  std::vector<Case> cases = {
      {"a regular file", regular, "regular file"},
      {"a pipe", pipe_ends[1], "pipe"},
      {"a socket", socket_ends[0], "pipe"},
      {"/dev/null", null_device, "device"},
      {"closed", -1, "closed"},
  };
  if (terminal >= 0) cases.push_back({"a pseudo-terminal", terminal, "terminal"});
  for (const Case& c : cases) {
    std::string seen = in_child(-1, -1, -1, [&] {
      if (c.fd < 0) {
        ::close(1);
      } else {
        ::dup2(c.fd, 1);
      }
      PosixPlatform posix;
      // A file opened now would take number 1 if it was free.
      int taker = ::open("/dev/null", O_RDONLY);
      std::string result = kind_name(posix.platform().printer_kind);
      if (taker >= 0) ::close(taker);
      return result;
    });
    EXPECT_EQ(seen, c.expected) << c.what;
  }
  for (int fd : {regular, null_device, pipe_ends[0], pipe_ends[1], socket_ends[0], socket_ends[1],
                 terminal, master})
    if (fd >= 0) ::close(fd);
}

TEST(PosixPlatform, EnvironmentTellsUnsetFromEmpty) {
  std::string seen = in_child(-1, -1, -1, [] {
    ::setenv("KORVIDE_TEST_SET", "yes", 1);
    ::setenv("KORVIDE_TEST_EMPTY", "", 1);
    ::unsetenv("KORVIDE_TEST_UNSET");
    PosixPlatform posix;
    const Environment& env = posix.platform().environment;
    std::string result;
    for (const char* name : {"KORVIDE_TEST_SET", "KORVIDE_TEST_EMPTY", "KORVIDE_TEST_UNSET"})
      result += shown(env.variable(name));
    return result;
  });
  EXPECT_EQ(seen, "[yes][]<end>");
}

}  // namespace
}  // namespace korvide::platform

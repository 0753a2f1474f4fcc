/*
 * Starts a program in a child process with pipes, or a pseudo-terminal for its standard output,
 * and gathers what it writes until both output streams end or the deadline passes. run_binary()
 * prepares the words and environment first, forks, then feeds input and collects output in one
 * poll loop before reaping the child. Pipe and Terminal own their descriptors and mark a closed
 * one with -1, and the loop relies on that mark to know which streams are still open.
 */
#include "support/run_binary.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include "support/paths.h"

extern char** environ;

namespace korvide::testing {
namespace {

// Call this straight after the failing system call, before anything else can change errno.
void fail(const std::string& what) { throw std::runtime_error(what + ": " + std::strerror(errno)); }

struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() {
    // Close-on-exec keeps the child from holding spare copies of the pipe ends: with its own copy
    // of the input's write end it would never see end of file.
    if (::pipe2(fd, O_CLOEXEC) != 0) fail("pipe");
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  // Setting the descriptor to -1 makes a second close harmless, so the destructor can run after an
  // explicit close.
  void close_read() {
    if (fd[0] >= 0) ::close(fd[0]);
    fd[0] = -1;
  }
  void close_write() {
    if (fd[1] >= 0) ::close(fd[1]);
    fd[1] = -1;
  }
};

// A pseudo-terminal: the master end read here, the slave end the child's
// standard output. The slave is open before the child starts, so the master
// never sees a hang-up before the child has it.
struct Terminal {
  int master = -1;
  int slave = -1;
  Terminal() {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) fail("posix_openpt");
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios mode{};
    if (slave < 0 || ::tcgetattr(slave, &mode) != 0) fail("pseudo-terminal");
    ::cfmakeraw(&mode);
    if (::tcsetattr(slave, TCSANOW, &mode) != 0) fail("tcsetattr");
  }
  ~Terminal() {
    close_slave();
    if (master >= 0) ::close(master);
  }
  void close_slave() {
    if (slave >= 0) ::close(slave);
    slave = -1;
  }
};

// An entry without '=' is returned whole, because substr then gets npos as its length.
std::string variable_name(const std::string& entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

BinaryRun run_binary(const BinaryRequest& request) {
  const std::string program = request.program.empty() ? korvide_binary() : request.program;
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    // The locale decides the form of a listing on standard output: a run
    // takes none from whoever runs the tests, only what the test names
    // (korvide is also run through a shell or setpriv).
    const std::string name = variable_name(entry);
    if (name == "LC_ALL" || name == "LC_CTYPE" || name == "LANG") continue;
    const bool replaced = std::any_of(
        request.extra_env.begin(), request.extra_env.end(),
        [&](const std::string& extra) { return variable_name(extra) == variable_name(entry); });
    if (!replaced) env_text.push_back(entry);
  }
  // Added after the filter above, so a locale variable named by the test does reach the program.
  env_text.insert(env_text.end(), request.extra_env.begin(), request.extra_env.end());
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : request.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // These pointers lead into the strings of env_text, which must not grow from here on: a
  // reallocation would leave them dangling.
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  Pipe in, out, err;
  std::optional<Terminal> terminal;
  if (request.stdout_terminal) terminal.emplace();
  const pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    ::dup2(in.fd[0], 0);
    ::dup2(terminal ? terminal->slave : out.fd[1], 1);
    ::dup2(err.fd[1], 2);
    // The change of directory comes before execve, so a relative program path is resolved from
    // working_dir. Exit code 126 means the directory could not be entered, 127 that the program
    // could not be started; _exit leaves the parent's buffered output and exit handlers alone.
    if (!request.working_dir.empty() && ::chdir(request.working_dir.c_str()) != 0) _exit(126);
    ::execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  in.close_read();
  out.close_write();
  err.close_write();
  // Standard output is read from the terminal's master end instead; its
  // pipe is not used.
  if (terminal) {
    // The parent has to give up its slave end, or the master would not report the hang-up when the
    // child finishes.
    terminal->close_slave();
    out.close_read();
    // The master moves into `out`, which now closes it; clearing terminal->master prevents a
    // second close. The loop below can then treat pipe and terminal alike.
    out.fd[0] = terminal->master;
    terminal->master = -1;
  }

  BinaryRun result;
  std::size_t input_done = 0;
  if (request.input.empty()) in.close_write();
  ::signal(SIGPIPE, SIG_IGN);  // the program may leave its input unread
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(request.timeout_seconds);
  // Only the two output streams keep the loop going; input still unwritten when both have ended is
  // dropped.
  while (out.fd[0] >= 0 || err.fd[0] >= 0) {
    pollfd fds[3];
    nfds_t n = 0;
    if (out.fd[0] >= 0) fds[n++] = {out.fd[0], POLLIN, 0};
    if (err.fd[0] >= 0) fds[n++] = {err.fd[0], POLLIN, 0};
    if (in.fd[1] >= 0) fds[n++] = {in.fd[1], POLLOUT, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // The cast cuts off fractions, so less than one millisecond left already counts as timed out.
    // Output gathered so far stays in the result.
    if (left.count() <= 0) {
      result.timed_out = true;
      ::kill(pid, SIGKILL);
      break;
    }
    const int ready = ::poll(fds, n, static_cast<int>(left.count()));
    // An interrupted poll leaves `ready` at -1, which skips the loop below and polls again with
    // the time left.
    if (ready < 0 && errno != EINTR) fail("poll");
    for (nfds_t i = 0; i < n && ready > 0; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == in.fd[1]) {
        const ssize_t w =
            ::write(in.fd[1], request.input.data() + input_done, request.input.size() - input_done);
        if (w > 0) input_done += static_cast<std::size_t>(w);
        // With SIGPIPE ignored, a program that closed its input shows up here as a failed write.
        // That ends the input without failing the run.
        if (w < 0 || input_done == request.input.size()) in.close_write();
        continue;
      }
      char buffer[4096];
      const ssize_t r = ::read(fds[i].fd, buffer, sizeof buffer);
      std::string& into = fds[i].fd == out.fd[0] ? result.out : result.err;
      // End of file closes the stream. So does a read error other than EINTR, which is how Linux
      // reports a terminal whose slave end is gone (EIO).
      if (r > 0) {
        into.append(buffer, static_cast<std::size_t>(r));
      } else if (r == 0 || errno != EINTR) {
        (fds[i].fd == out.fd[0] ? out : err).close_read();
      }
    }
  }
  // A child that closed its outputs but still reads input needs this end of file, or the wait
  // below might not return.
  in.close_write();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) fail("waitpid");
  }
  if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  // A run killed at the deadline by SIGKILL, signal 9, gives 128 + 9 = 137.
  if (WIFSIGNALED(status)) result.exit_code = 128 + WTERMSIG(status);
  return result;
}

BinaryRun run_korvide(const std::vector<std::string>& args, const std::string& dir,
                      const std::string& input) {
  BinaryRequest request;
  request.args = args;
  request.working_dir = dir;
  request.input = input;
  return run_binary(request);
}

}  // namespace korvide::testing

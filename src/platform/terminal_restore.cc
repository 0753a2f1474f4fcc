#include "platform/terminal_restore.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace korvide::platform {
namespace {

// Written by the program, read by the handler: each flag is set only after
// what it guards is complete, and cleared before it is changed.
volatile std::sig_atomic_t mode_saved = 0;
termios saved_mode{};
volatile std::sig_atomic_t undo_length = 0;
char undo_bytes[32];

// The temporary files' paths, each made whole before its flag is set. The
// flags are apart from the paths, and neither has an initializer beyond the
// zeros of static storage: a run touches a path's page only when it keeps a
// temporary file there, not four pages at its start and at each search.
constexpr std::size_t kTemporaries = 4;
constexpr std::size_t kPathBytes = 4096;
volatile std::sig_atomic_t temporary_used[kTemporaries];
char temporary_paths[kTemporaries][kPathBytes];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// Only async-signal-safe calls: unlink, tcsetattr, write, sigaction,
// sigprocmask, raise.
extern "C" void restore_and_end(int signal_number) {
  for (std::size_t i = 0; i < kTemporaries; ++i) {
    if (temporary_used[i]) ::unlink(temporary_paths[i]);
  }
  if (mode_saved) ::tcsetattr(0, TCSANOW, &saved_mode);
  const std::sig_atomic_t length = undo_length;
  if (length > 0) {
    ssize_t ignored = ::write(2, undo_bytes, static_cast<std::size_t>(length));
    (void)ignored;
  }
  struct sigaction original {};
  original.sa_handler = SIG_DFL;
  sigemptyset(&original.sa_mask);
  ::sigaction(signal_number, &original, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  ::raise(signal_number);
}

bool handlers_wanted = false;
bool handlers_installed = false;

// The handlers go in when there is first something to put back: a run that
// never touches the terminal (a script, a pipe) makes no such system calls,
// and a signal before then ends it as it would have anyway.
void install_when_needed() {
  if (!handlers_wanted || handlers_installed) return;
  handlers_installed = true;
  struct sigaction handler {};
  handler.sa_handler = restore_and_end;
  sigemptyset(&handler.sa_mask);
  for (int other : kSignals) sigaddset(&handler.sa_mask, other);
  for (int signal_number : kSignals) {
    // Set, and put back where it was ignored (nohup, a background job:
    // keep it so): one call each in the usual case.
    struct sigaction before {};
    if (::sigaction(signal_number, &handler, &before) == 0 && before.sa_handler == SIG_IGN) {
      ::sigaction(signal_number, &before, nullptr);
    }
  }
}

}  // namespace

void install_terminal_restore() {
  handlers_wanted = true;
  if (mode_saved || undo_length > 0) install_when_needed();
}

void remember_terminal_mode(const termios& saved) {
  mode_saved = 0;
  saved_mode = saved;
  mode_saved = 1;
  install_when_needed();
}

void forget_terminal_mode() { mode_saved = 0; }

void remember_colour_undo(std::string_view undo) {
  undo_length = 0;
  const std::size_t length = std::min(undo.size(), sizeof undo_bytes - 1);
  if (length > 0) std::memcpy(undo_bytes, undo.data(), length);
  undo_length = static_cast<std::sig_atomic_t>(length);
  if (length > 0) install_when_needed();
}

void remember_temporary_file(const std::string& path) {
  if (path.size() >= kPathBytes) return;
  for (std::size_t i = 0; i < kTemporaries; ++i) {
    if (temporary_used[i]) continue;
    std::memcpy(temporary_paths[i], path.c_str(), path.size() + 1);
    temporary_used[i] = 1;
    install_when_needed();
    return;
  }
}

void forget_temporary_file(const std::string& path) {
  for (std::size_t i = 0; i < kTemporaries; ++i) {
    if (temporary_used[i] && path == temporary_paths[i]) {
      temporary_used[i] = 0;
      return;
    }
  }
}

}  // namespace korvide::platform

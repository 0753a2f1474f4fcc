/*
 * Forks a child that tries for the lock, reports the outcome over one pipe and then blocks on a
 * second one, so the constructor returns with holding_ already settled.
 */
#include "support/lock_holder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvide::testing {

ExclusiveLockHolder::ExclusiveLockHolder(const std::string& path) {
  int ready[2];
  int release[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return;
  if (::pipe2(release, O_CLOEXEC) != 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return;
  }
  pid_ = ::fork();
  // The child must drop its copy of release[1]. While that stayed open, its read on release[0]
  // would not see end of file when the parent closes its end.
  if (pid_ == 0) {
    ::close(ready[0]);
    ::close(release[1]);
    const int fd = ::open(path.c_str(), O_RDONLY);
    const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
    (void)!::write(ready[1], &ok, 1);
    char ignored;
    (void)!::read(release[0], &ignored, 1);  // returns when the parent lets go or ends
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(release[0]);
  release_ = release[1];
  char ok = '0';
  if (pid_ > 0 && ::read(ready[0], &ok, 1) == 1) holding_ = ok == '1';
  ::close(ready[0]);
}

ExclusiveLockHolder::~ExclusiveLockHolder() { let_go(); }

void ExclusiveLockHolder::let_go() {
  // Closing the pipe is what wakes the child, so it must come before the wait.
  if (release_ >= 0) ::close(release_);
  release_ = -1;
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  pid_ = -1;
  holding_ = false;
}

}  // namespace korvide::testing

// Another program holding a file: a child process that takes an exclusive
// flock on it and keeps it until let go (or until this process ends).
#pragma once

#include <sys/types.h>

#include <string>

namespace korvide::testing {

class ExclusiveLockHolder {
 public:
  explicit ExclusiveLockHolder(const std::string& path);
  ~ExclusiveLockHolder();
  ExclusiveLockHolder(const ExclusiveLockHolder&) = delete;
  ExclusiveLockHolder& operator=(const ExclusiveLockHolder&) = delete;

  // True once the child has the lock.
  bool holding() const { return holding_; }
  void let_go();

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool holding_ = false;
};

}  // namespace korvide::testing

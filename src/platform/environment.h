// The process environment, read through the platform so that tests can set
// variables without touching the test runner's own.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace korvide::platform {

class Environment {
 public:
  virtual ~Environment() = default;
  // The value of an environment variable; nullopt when it is unset.
  virtual std::optional<std::string> variable(const std::string& name) const = 0;
};

// The variables of this process (getenv).
class PosixEnvironment : public Environment {
 public:
  std::optional<std::string> variable(const std::string& name) const override;
};

// A fixed set of variables; empty, it is an environment with nothing set.
class MemoryEnvironment : public Environment {
 public:
  std::optional<std::string> variable(const std::string& name) const override;
  void set(const std::string& name, std::string value) { variables_[name] = std::move(value); }
  void unset(const std::string& name) { variables_.erase(name); }

 private:
  std::map<std::string, std::string> variables_;
};

// An environment with no variable set, for a platform that names none.
const Environment& no_environment();

}  // namespace korvide::platform

/*
 * Looks variables up in the process or in a map; one set to empty text still counts as set.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace korvide::platform {

std::optional<std::string> PosixEnvironment::variable(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> MemoryEnvironment::variable(const std::string& name) const {
  auto found = variables_.find(name);
  if (found == variables_.end()) return std::nullopt;
  return found->second;
}

const Environment& no_environment() {
  // Built at the first call and kept, so the reference stays valid.
  static const MemoryEnvironment empty;
  return empty;
}

}  // namespace korvide::platform

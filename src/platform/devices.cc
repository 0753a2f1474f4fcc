/*
 * Judges names by spelling alone, opening nothing; both yes-or-no checks rest on what
 * descriptor_named returns.
 */
#include "platform/devices.h"

#include <string_view>

namespace korvide::platform {

// COM ports count from 1 but ttyS from 0, so 2 gives /dev/ttyS1.
std::string serial_port_path(int number) { return "/dev/ttyS" + std::to_string(number - 1); }

std::optional<int> descriptor_named(const std::string& name) {
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  for (std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!name.starts_with(prefix)) continue;
    const std::string_view digits = std::string_view(name).substr(prefix.size());
    // At most six digits keeps std::stoi within int, so it cannot throw; "/dev/fd/" with no number
    // names none.
    if (digits.empty() || digits.size() > 6 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
      return std::nullopt;
    }
    return std::stoi(std::string(digits));
  }
  return std::nullopt;
}

bool names_standard_output(const std::string& name) { return descriptor_named(name) == 1; }

bool names_descriptor(const std::string& name) { return descriptor_named(name).has_value(); }

}  // namespace korvide::platform

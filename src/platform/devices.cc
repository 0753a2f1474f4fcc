#include "platform/devices.h"

namespace korvide::platform {

std::string serial_port_path(int number) { return "/dev/ttyS" + std::to_string(number - 1); }

}  // namespace korvide::platform

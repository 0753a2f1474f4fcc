// The host's names for the DOS devices the listing can go to. Only the
// platform knows where a serial port lives on this system.
#pragma once

#include <string>

namespace korvide::platform {

// The host path of serial port COM<number> (1 or 2).
std::string serial_port_path(int number);

}  // namespace korvide::platform

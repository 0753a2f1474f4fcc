// The host's names for the devices the listing can go to. Only the platform
// knows where a serial port lives on this system, and which names stand for
// the run's own open descriptors.
#pragma once

#include <optional>
#include <string>

namespace korvide::platform {

// The host path of serial port COM<number> (1 or 2).
std::string serial_port_path(int number);

// The descriptor a name stands for ("/dev/stdout" 1, "/dev/stderr" 2,
// "/dev/fd/N" and "/proc/self/fd/N" N), or none.
std::optional<int> descriptor_named(const std::string& name);

// A name that stands for standard output: it is standard output for every
// rule about standard output.
bool names_standard_output(const std::string& name);

// A name that stands for another of the run's descriptors, written as the
// descriptor it is, at its own position.
bool names_descriptor(const std::string& name);

}  // namespace korvide::platform

// Where the tests find the built program and the shared real-world files.
#pragma once

#include <string>

namespace korvide::testing {

std::string korvide_binary();
std::string source_dir();
// ../shared/realworld/<relative>
std::string realworld(const std::string& relative);
// Reads a whole file of the host; throws when it cannot.
std::string read_host_file(const std::string& path);

}  // namespace korvide::testing

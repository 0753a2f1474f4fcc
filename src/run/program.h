// The program as a function of its argument words and the platform: the
// exit code is its result.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace korvide::run {

// `words` are the arguments as the shell split them, without the program name.
int run_program(const std::vector<std::string>& words, platform::Platform& platform);

}  // namespace korvide::run

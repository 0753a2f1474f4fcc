#include "run/program.h"

namespace korvide::run {

int run_program(const std::vector<std::string>& /*words*/, platform::Platform& /*platform*/) {
  return 0;
}

}  // namespace korvide::run

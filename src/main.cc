// korvide: lists the structure of a DBF table.
#include <string>
#include <vector>

#include "platform/posix_platform.h"
#include "run/program.h"

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
  korvide::platform::PosixPlatform posix;
  return korvide::run::run_program(words, posix.platform());
}

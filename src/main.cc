// korvide: lists the structure of a DBF table.
#include <new>
#include <string>
#include <vector>

#include "platform/posix_platform.h"
#include "run/program.h"

int main(int argc, char** argv) {
  korvide::platform::PosixPlatform posix;
  try {
    std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    return korvide::run::run_program(words, posix.platform());
  } catch (const std::bad_alloc&) {
    // The run's own files are already taken back by the unwinding; what is
    // left to say needs no memory of its own.
    posix.platform().console.write(std::string_view("\r\nkorvide: out of memory\r\n"));
    return 1;
  }
}

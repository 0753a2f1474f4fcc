#include "run/program.h"

#include <optional>

#include "platform/run_end.h"
#include "run/console_line.h"
#include "run/main_run.h"

namespace korvide::run {

int run_program(const std::vector<std::string>& words, platform::Platform& platform) {
  // Words beginning with "//" belong to the environment, not to the program;
  // of the rest only the first three count.
  std::optional<std::string> parms[3];
  std::size_t taken = 0;
  for (const std::string& word : words) {
    if (word.starts_with("//")) continue;
    if (taken == 3) break;
    parms[taken++] = word;
  }

  Run run(platform);
  int code = 0;
  try {
    MAIN(run, parms[0], parms[1], parms[2]);
  } catch (const platform::RunEnded& end) {
    code = end.exit_code;
  } catch (...) {
    if (run.colour_set) restore_console_color(platform.console);
    throw;
  }
  if (run.colour_set) restore_console_color(platform.console);
  return code;
}

}  // namespace korvide::run

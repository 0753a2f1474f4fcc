#include "run/program.h"

#include <vector>

#include "platform/run_end.h"
#include "run/console_line.h"
#include "run/main_run.h"

namespace korvide::run {

int run_program(const std::vector<std::string>& words, platform::Platform& platform) {
  // Words beginning with "//" belong to the environment, not to the program.
  std::vector<std::string> taken;
  for (const std::string& word : words) {
    if (!word.starts_with("//")) taken.push_back(word);
  }

  Run run(platform);
  int code = 0;
  try {
    MAIN(run, taken);
    code = run.exit_code;
  } catch (const platform::RunEnded& end) {
    // Quit ends the whole run; a table that failed before it still names
    // the run's exit code.
    code = run.exit_code != 0 ? run.exit_code : end.exit_code;
  } catch (...) {
    if (run.colour_set) restore_console_color(platform.console);
    throw;
  }
  if (run.colour_set) restore_console_color(platform.console);
  return code;
}

}  // namespace korvide::run

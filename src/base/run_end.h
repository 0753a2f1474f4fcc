// How a run ends from wherever it is: END_RUN and the failure report's Quit
// throw RunEnded, and the program's entry function alone catches it.
#pragma once

namespace korvide::base {

struct RunEnded {
  int exit_code = 0;
};

}  // namespace korvide::base

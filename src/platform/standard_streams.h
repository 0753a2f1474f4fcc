// Standard input, output and error as the run found them. A descriptor that
// was closed at start is put on /dev/null before anything else is opened,
// so that no table, memo or index file can take its number and receive the
// listing or a failure report.
#pragma once

namespace korvide::platform {

struct StandardStreams {
  bool input_closed = false;
  bool output_closed = false;
  bool error_closed = false;
};

// Opens /dev/null (reading for 0, writing for 1 and 2) on each of the three
// descriptors that is closed, and says which were.
StandardStreams guard_standard_streams();

}  // namespace korvide::platform

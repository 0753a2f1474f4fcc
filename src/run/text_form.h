// The form the listing takes: the text form with /u wherever it goes, and by
// itself on standard output when the locale speaks UTF-8; a plain ASCII
// form at a terminal that does not; the design's bytes everywhere else.
#pragma once

#include "output/print_device.h"
#include "platform/platform.h"
#include "table/run_state.h"

namespace korvide::run {

// True when the locale in force for characters is a UTF-8 one: the first of
// LC_ALL, LC_CTYPE and LANG that is set and not empty names "UTF-8" or
// "utf8" in any letter case ("en_US.UTF-8", "C.utf8"). The variables are
// read as text: a static program may find no locale files to ask.
bool utf8_locale(const platform::Environment& environment);

// `to_printer`: the listing goes to the standard printer device (standard
// output), not to a created file or a serial port.
output::PrintDevice::Form listing_form(const platform::Platform& platform,
                                       const table::RunState& options, bool to_printer);

}  // namespace korvide::run

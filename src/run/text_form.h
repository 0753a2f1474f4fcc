// When the listing takes its text form: always with /u, and by itself when it
// goes to standard output and that is a terminal whose locale is UTF-8.
#pragma once

#include "platform/platform.h"

namespace korvide::run {

// True when the locale in force for characters is a UTF-8 one: the first of
// LC_ALL, LC_CTYPE and LANG that is set and not empty names "UTF-8" or
// "utf8" in any letter case ("en_US.UTF-8", "C.utf8").
bool utf8_locale(const platform::Environment& environment);

// `to_printer`: the listing goes to the standard printer device, not to a
// created file or a serial port.
bool use_text_form(const platform::Platform& platform, bool asked, bool to_printer);

}  // namespace korvide::run

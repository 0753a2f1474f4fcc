#include "run/text_form.h"

#include <optional>
#include <string>

#include "base/ascii.h"

namespace korvide::run {

bool utf8_locale(const platform::Environment& environment) {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const std::optional<std::string> value = environment.variable(name);
    if (!value || value->empty()) continue;
    const std::string upper = base::upper_ascii(*value);
    return upper.find("UTF-8") != std::string::npos || upper.find("UTF8") != std::string::npos;
  }
  return false;
}

output::PrintDevice::Form listing_form(const platform::Platform& platform,
                                       const table::RunState& options, bool to_printer) {
  using Form = output::PrintDevice::Form;
  if (options.LTEXT_FORM) return Form::Text;
  // A list file is the design's, for the programs and printers that read it.
  if (!to_printer || options.LCP437) return Form::Design;
  if (utf8_locale(platform.environment)) return Form::Text;
  // Code page 437 drawn by a terminal of another character set is noise.
  return platform.printer_kind == platform::StreamKind::Terminal ? Form::Plain : Form::Design;
}

}  // namespace korvide::run

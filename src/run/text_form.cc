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

bool use_text_form(const platform::Platform& platform, bool asked, bool to_printer) {
  if (asked) return true;
  return to_printer && platform.printer_kind == platform::StreamKind::Terminal &&
         utf8_locale(platform.environment);
}

}  // namespace korvide::run

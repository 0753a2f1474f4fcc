// The names a table holds (field and tag names, keys, FOR conditions, long
// names) as UTF-8, for the forms that are UTF-8: read by the code page the
// command line, a .cpg file beside the table or the table's header names,
// in that order of precedence; with none named, a name whose bytes are
// UTF-8 (and not plain ASCII) is taken as UTF-8, and any other is read as
// code page 437, the design's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "text/code_pages.h"

namespace korvide::report {

struct NameCodePage {
  std::optional<text::CodePage> page;  // none: each name by itself
  std::string_view source;             // "option", "cpg", "header" or "none"
};

// `option`: the --encoding value (already known to name a page); `cpg`: the
// .cpg text; `mark`: the header's code-page byte. A .cpg or mark that names
// no page this program reads is passed over.
NameCodePage choose_name_code_page(const std::optional<std::string>& option,
                                   const std::optional<std::string>& cpg, std::uint8_t mark);

std::string name_utf8(std::string_view bytes, const NameCodePage& code_page);

// A name that came from the command line (the alias of the title): file
// names are UTF-8 on Linux, so it is taken as it is when it is UTF-8, a last
// character that the alias's length cut short left out; any other name is
// read as code page 437.
std::string command_line_name_utf8(std::string_view name);

}  // namespace korvide::report

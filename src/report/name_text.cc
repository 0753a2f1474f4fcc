/*
 * Settles which code page a table's names are read by, then turns their bytes into UTF-8 with it,
 * or judges each name by its own bytes when no page was found.
 */
#include "report/name_text.h"

#include <algorithm>

#include "text/utf8_text.h"

namespace korvide::report {

NameCodePage choose_name_code_page(const std::optional<std::string>& option,
                                   const std::optional<std::string>& cpg, std::uint8_t mark) {
  if (option) {
    if (const std::optional<text::CodePage> page = text::code_page_by_name(*option))
      return {page, "option"};
  }
  if (cpg) {
    if (const std::optional<text::CodePage> page = text::code_page_by_name(*cpg))
      return {page, "cpg"};
  }
  if (const std::optional<text::CodePageMark> named = text::code_page_mark(mark))
    return {named->code_page, "header"};
  return {std::nullopt, "none"};
}

std::string name_utf8(std::string_view bytes, const NameCodePage& code_page) {
  if (code_page.page) return text::decode(bytes, *code_page.page);
  const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii && text::is_utf8(bytes)) return std::string(bytes);
  return text::decode(bytes, text::kDosDesign);
}

std::string command_line_name_utf8(std::string_view name) {
  if (text::is_utf8(name)) return std::string(name);
  // A cut sequence is at most three bytes: its lead and what follows it.
  for (std::size_t cut = 1; cut <= 3 && cut < name.size(); ++cut) {
    // For "AB" followed by the byte C3, which opens a two-byte character, the first pass has cut 1
    // and lead C3, and "AB" is returned. Because cut stays below the size, a name that is nothing
    // but a broken sequence is read as code page 437 instead of becoming empty.
    const std::string_view kept = name.substr(0, name.size() - cut);
    const auto lead = static_cast<std::uint8_t>(name[name.size() - cut]);
    if (lead >= 0xC2 && lead <= 0xF4 && text::is_utf8(kept)) return std::string(kept);
  }
  return text::decode(name, text::kDosDesign);
}

}  // namespace korvide::report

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

}  // namespace korvide::report

#include "report/order_text.h"

#include "text/ascii_change.h"
#include "text/propercase.h"

namespace korvide::report {

OrderText order_text(const table::WorkArea& table, long order, const NameCodePage& code_page) {
  // A name read by itself is UTF-8 or code page 437: ASCII bytes are ASCII
  // characters in both.
  const text::CodePage page = code_page.page.value_or(text::kDosDesign);
  table::ReportedOrder texts = table.order_texts(order, page).value_or(table::ReportedOrder{});
  std::string key_text = text::change_ascii(
      texts.key, page, [](std::string_view key) { return text::PROPERCASE(std::string(key)); });
  return {std::move(texts.name), std::move(texts.key), std::move(key_text)};
}

}  // namespace korvide::report

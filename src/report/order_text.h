// An order's name and key for the forms that decode them by the table's code
// page: the letter case the listing gives them is made to what the page reads
// as ASCII characters alone, so that each pair of a double-byte page decodes
// to the character stored. For any other page they are the listing's bytes.
#pragma once

#include <string>

#include "report/name_text.h"
#include "table/work_area.h"

namespace korvide::report {

// Still in the table's code page.
struct OrderText {
  std::string name;
  std::string key;
  std::string key_text;  // the key as the listing writes it (text::PROPERCASE)
};

// Of order `order` (from 1) of the open table; empty texts when it has no
// such order.
OrderText order_text(const table::WorkArea& table, long order, const NameCodePage& code_page);

}  // namespace korvide::report

// The names a key expression or FOR condition reads from the table: its
// field names, and the fields it reads from other tables ("ORDERS->TOTAL").
// Everything else in the expression is passed over: function names (a name
// followed by "("), quoted strings, numbers, the dotted operators and
// constants (.AND., .T.), and the words AND, OR and NOT.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvide::text {

struct KeyNames {
  std::vector<std::string> fields;   // upper case, in the order first met, each once
  std::vector<std::string> aliased;  // "ALIAS->FIELD", upper case, each once
};

KeyNames names_in_key(std::string_view expression);

}  // namespace korvide::text

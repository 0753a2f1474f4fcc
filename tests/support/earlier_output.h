// An earlier listing as a run leaves it, for tests of what may give way to
// a new one: its first line is the frame's top border with the table's
// name, in code page 437 with CR LF.
#pragma once

#include <string>

namespace korvide::testing {

inline std::string earlier_listing(const std::string& rest = "",
                                   const std::string& table = "CUST.DBF") {
  const std::string across(20, '\xCD');
  return "\xC9" + across + " " + table + " " + across + "\xBB\r\n" + rest;
}

}  // namespace korvide::testing

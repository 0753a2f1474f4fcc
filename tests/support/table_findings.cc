#include "support/table_findings.h"

#include <regex>

namespace korvide::testing {

std::string without_table_findings(const std::string& console) {
  // The container's notice names its table as findings do, and stays.
  static const std::string line =
      "\r\nNOTE: (?![^\r\n]*, the table's database container: )[^\r\n]*\\.DBF: [^\r\n]*";
  static const std::regex finding(line);
  static const std::regex at_end("(" + line + ")+\r\n$");
  if (!std::regex_search(console, at_end)) return std::regex_replace(console, finding, "");
  // Findings were the console's last lines, and the run ended the last of
  // them: what is left gets that line end only when it needs one.
  std::string rest = std::regex_replace(std::regex_replace(console, at_end, ""), finding, "");
  if (!rest.empty() && rest.back() != '\n') rest += "\r\n";
  return rest;
}

}  // namespace korvide::testing

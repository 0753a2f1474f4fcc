/*
 * container_link walks the descriptors to the container's name, and missing_container_notice words
 * the notice unless a file of that name is present. The table's name is printed in upper case, the
 * container's as stored.
 */
#include "support/container_notice.h"

#include "base/ascii.h"

namespace korvide::testing {

std::string container_link(const std::string& table) {
  if (table.empty() || (table[0] != 0x30 && table[0] != 0x31 && table[0] != 0x32)) return {};
  // Descriptors are 32 bytes each, so after two of them the terminator is at 96.
  std::size_t at = 32;
  while (at < table.size() && table[at] != 0x0D) at += 32;
  // Also catches a walk that met no terminator.
  if (at + 1 + 263 > table.size()) return {};
  const std::string area = table.substr(at + 1, 263);
  // Without a zero byte all 263 bytes are kept.
  return area.substr(0, area.find('\0'));
}

std::string missing_container_notice(const std::string& table_file, const std::string& table_bytes,
                                     const std::vector<std::string>& names_beside) {
  const std::string link = container_link(table_bytes);
  if (link.empty()) return {};
  for (const std::string& name : names_beside)
    if (base::upper_ascii(name) == base::upper_ascii(link)) return {};
  return "\r\nNOTE: " + base::upper_ascii(table_file) + ": " + link +
         ", the table's database container: it is missing; its long names are not shown\r\n";
}

}  // namespace korvide::testing

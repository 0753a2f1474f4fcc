/*
 * Turns the name a file was opened by into UTF-8 text spelled as its directory entry has it, or as
 * opened when no entry matches.
 */
#include "report/found_name.h"

#include "table/names.h"
#include "text/utf8_text.h"

namespace korvide::report {

std::optional<std::string> found_among(const std::vector<platform::DirEntry>& entries,
                                       const std::string& opened) {
  const std::string wanted = table::upper_ascii(table::file_part(opened));
  for (const platform::DirEntry& entry : entries) {
    // Without found_as the result would be a bare directory part.
    if (entry.name == wanted && !entry.found_as.empty()) {
      return text::utf8_name(std::string(table::directory_part(opened)) + entry.found_as);
    }
  }
  return std::nullopt;
}

std::string found_name(platform::FileSystem& files, const std::string& opened) {
  return found_among(files.find(opened), opened).value_or(text::utf8_name(opened));
}

}  // namespace korvide::report

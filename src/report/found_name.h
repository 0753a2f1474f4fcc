// A file's name as the folder holds it: the run opens files by the names it
// was given or made ("CUST.DBF"), and what a document or script names is
// the file that was found ("cust.dbf").
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace korvide::report {

// A file's name as it was found: the directory part as it was given, the
// file name as the folder holds it. `entries` is a search for that name;
// none when it was not among them.
std::optional<std::string> found_among(const std::vector<platform::DirEntry>& entries,
                                       const std::string& opened);

// Asked of the file system directly: the listing's search cuts a long name,
// and the name here must be found whole.
std::string found_name(platform::FileSystem& files, const std::string& opened);

}  // namespace korvide::report

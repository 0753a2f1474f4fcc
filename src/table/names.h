// File-name pieces as the table layer reads them: "\", "/" and ":" end a
// directory part, and the extension is what follows the last period of the
// file-name part.
#pragma once

#include <string>
#include <string_view>

#include "base/ascii.h"

namespace korvide::table {

using base::upper_ascii;

// Everything up to and including the last "\", "/" or ":"; empty when none.
std::string_view directory_part(std::string_view name);
// What follows the directory part.
std::string_view file_part(std::string_view name);
bool has_extension(std::string_view name);
// The extension with its period (".IDX"), or empty.
std::string_view extension(std::string_view name);
// The file-name part without its extension.
std::string_view base_name(std::string_view name);
// `name` with its extension (if any) replaced by `ext`, directory kept.
std::string with_extension(std::string_view name, std::string_view ext);
// A database container is a table too, and may be named as one.
inline constexpr std::string_view kContainerExtension = ".DBC";

// A file that goes with a table (its memo file, its structural index): the
// table file with `ext`, except that a database container keeps its memo in
// ".DCT" and its structural index in ".DCX".
std::string companion_file(std::string_view table_file, std::string_view ext);

// `name` with `ext` appended when it has no extension.
std::string default_extension(std::string_view name, std::string_view ext);

}  // namespace korvide::table

/*
 * Splits and rebuilds file names purely as text, without touching the disk. directory_part finds
 * the boundary and the other helpers build on it, so directory, base name and extension join back
 * into the full name. Returned views point into the caller's text, which must outlive them.
 */
#include "table/names.h"

namespace korvide::table {

std::string_view directory_part(std::string_view name) {
  // One pass from the end; find_last_of looks each byte up in the set by a
  // call of its own.
  for (std::size_t i = name.size(); i-- > 0;) {
    if (name[i] == '\\' || name[i] == '/' || name[i] == ':') return name.substr(0, i + 1);
  }
  return {};
}

std::string_view file_part(std::string_view name) {
  return name.substr(directory_part(name).size());
}

std::string_view extension(std::string_view name) {
  std::string_view file = file_part(name);
  // Searching only the file part keeps the dot of DATA.V1\TABLE from counting as an extension; a
  // trailing dot does count, as an extension of length 1.
  std::size_t dot = file.rfind('.');
  return dot == std::string_view::npos ? std::string_view{} : file.substr(dot);
}

bool has_extension(std::string_view name) { return !extension(name).empty(); }

std::string_view base_name(std::string_view name) {
  std::string_view file = file_part(name);
  return file.substr(0, file.size() - extension(name).size());
}

std::string with_extension(std::string_view name, std::string_view ext) {
  std::string out(name.substr(0, name.size() - extension(name).size()));
  out.append(ext);
  return out;
}

std::string default_extension(std::string_view name, std::string_view ext) {
  std::string out(name);
  if (!has_extension(name)) out.append(ext);
  return out;
}

std::string companion_file(std::string_view table_file, std::string_view ext) {
  if (upper_ascii(std::string(extension(table_file))) == kContainerExtension) {
    // ext is matched as spelled, so a lower-case .fpt skips both pairs and is appended unchanged.
    if (ext == ".FPT") return with_extension(table_file, ".DCT");
    if (ext == ".CDX") return with_extension(table_file, ".DCX");
  }
  return with_extension(table_file, ext);
}

}  // namespace korvide::table

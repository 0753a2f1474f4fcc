#include "output/list_file_name.h"

#include <algorithm>

#include "base/ascii.h"

namespace korvide::output {
namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The names by which a program is handed its own standard output.
bool names_standard_output(const std::string& name) {
  return name == "/dev/stdout" || name == "/dev/fd/1";
}

}  // namespace

ListFileParts split_list_file_name(const std::string& name) {
  ListFileParts parts;
  std::size_t start = name.size() >= 2 && is_letter(name[0]) && name[1] == ':' ? 2 : 0;
  const std::size_t separator = name.find_last_of("\\/");
  if (separator != std::string::npos && separator >= start) start = separator + 1;
  parts.prefix = name.substr(0, start);
  const std::size_t period = name.find('.', start);
  parts.base = name.substr(start, period == std::string::npos ? std::string::npos : period - start);
  if (period != std::string::npos) parts.extension = name.substr(period);
  return parts;
}

std::string resolve_list_file_name(const std::string& name) {
  // Names are used whole: long names, blanks and periods inside the file
  // name all belong to it, as they do to any other program's files here.
  if (name.empty() || names_standard_output(name)) return name;
  const ListFileParts parts = split_list_file_name(name);
  const std::string file_name = parts.base + parts.extension;
  if (parts.extension.empty()) return name + ".PRN";
  // A final period means "no extension"; on a system where "REPORT." and
  // "REPORT" are different files the period must go. "." and ".." are
  // directories, never list files of an empty name.
  if (file_name.size() >= 2 && file_name.back() == '.' && file_name != "..") {
    return name.substr(0, name.size() - 1);
  }
  return name;
}

std::string last_extension(const std::string& name) {
  const ListFileParts parts = split_list_file_name(name);
  const std::size_t period = parts.extension.rfind('.');
  return period == std::string::npos ? std::string() : parts.extension.substr(period);
}

ListDestination destination_of(const std::string& resolved) {
  if (names_standard_output(resolved)) return ListDestination::Printer;
  const std::string base = base::upper_ascii(split_list_file_name(resolved).base);
  if (base == "PRN" || base == "LPT1" || base == "LPT2") return ListDestination::Printer;
  if (base == "COM1") return ListDestination::Serial1;
  if (base == "COM2") return ListDestination::Serial2;
  return ListDestination::File;
}

bool names_table_file(const std::string& resolved, const std::vector<std::string>& family) {
  const std::string extension = base::upper_ascii(last_extension(resolved));
  return std::find(family.begin(), family.end(), extension) != family.end();
}

bool is_device_name(const std::string& resolved) {
  return destination_of(resolved) != ListDestination::File;
}

}  // namespace korvide::output

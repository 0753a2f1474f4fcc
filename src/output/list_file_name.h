// How a list-file name becomes the name of the file that is written, and
// where a resolved name's bytes really go (a file, the standard printer
// device or a serial port). The print device and the backup of an earlier
// listing both work from these, so they always mean the same file.
#pragma once

#include <string>
#include <vector>

namespace korvide::output {

// A list-file name taken apart: `prefix` is the drive and the directory (up
// to and including the last "\" or "/"), `base` runs to the first period
// after that (the part a device is known by), `extension` is the rest, its
// period included.
struct ListFileParts {
  std::string prefix;
  std::string base;
  std::string extension;
};

ListFileParts split_list_file_name(const std::string& name);

// The file name LIST_FILE_OPEN creates for a list-file name: the name as
// given, with ".PRN" when its file-name part holds no period ("REPORT" gives
// "REPORT.PRN") and without a final period ("REPORT." gives "REPORT"); empty
// when the name opens no file; /dev/stdout and /dev/fd/1 as they are.
// CHECK_LIST backs up this same name.
std::string resolve_list_file_name(const std::string& name);

// True when a resolved list-file name goes to a device rather than a file:
// its base name is PRN, LPT1, LPT2, COM1 or COM2 in any letter case.
bool is_device_name(const std::string& resolved);

// The extension after the last period of the file-name part, its period
// included ("sales.2024.STR" gives ".STR"); empty when there is no period.
std::string last_extension(const std::string& name);

enum class ListDestination { File, Printer, Serial1, Serial2 };

// PRN, LPT1 and LPT2 go to the standard printer device, COM1 and COM2 to the
// serial ports, whatever the letter case, extension or directory; so do
// /dev/stdout and /dev/fd/1, which are standard output by another name.
ListDestination destination_of(const std::string& resolved);

// True when the resolved name's last extension, in any letter case, is one
// of `family`: the extensions (upper case, with the period) of the files a
// table may be made of, which the table layer knows. A listing never takes
// such a file's place, and such a file is never kept as the backup of an
// earlier listing: either would rename or overwrite the very files the
// program promises only to read.
bool names_table_file(const std::string& resolved, const std::vector<std::string>& family);

}  // namespace korvide::output

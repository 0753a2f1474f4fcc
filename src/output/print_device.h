// The print device: positioned writes (row, column) become the bytes of the
// list file or of the standard printer device, unbuffered.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/failure_report.h"
#include "platform/platform.h"

namespace korvide::output {

// The file name LIST_FILE_OPEN creates for a list-file name ("REPORT" gives
// "REPORT.PRN"). CHECK_LIST backs up this same name.
std::string resolve_list_file_name(const std::string& name);

// True when a resolved list-file name goes to a device rather than a file:
// its base name is PRN, LPT1, LPT2, COM1 or COM2 in any letter case.
bool is_device_name(const std::string& resolved);

class PrintDevice {
 public:
  PrintDevice(platform::Platform& platform, platform::FailureReport& report);
  ~PrintDevice();

  void DEVICE_SELECT(const std::string& name);
  void LIST_FILE_OPEN(const std::string& name);
  void SAY_AT(std::uint16_t row, std::uint16_t column, const std::optional<std::string>& value);
  void SAY_PICT(std::uint16_t row, std::uint16_t column, long long number,
                const std::string& picture);

  std::uint16_t print_row() const;
  std::uint16_t print_column() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace korvide::output

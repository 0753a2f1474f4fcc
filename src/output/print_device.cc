#include "output/print_device.h"

#include <algorithm>
#include <string_view>

#include "output/list_file_name.h"
#include "output/value_format.h"
#include "platform/dos_error.h"
#include "text/cp437.h"

namespace korvide::output {
namespace {

constexpr std::string_view kSpaces =
    "                                                                ";
static_assert(kSpaces.size() == 64);
constexpr std::uint8_t kEndOfFileMark = 0x1A;

std::string up_to_blank(const std::string& text) { return text.substr(0, text.find(' ')); }

platform::Failure print_error() {
  platform::Failure failure;
  failure.subsystem = "TERM";
  failure.subcode = 0;
  failure.description = "Print error";
  failure.can_retry = true;
  return failure;
}

platform::Failure create_error(const std::string& name, int dos_error) {
  platform::Failure failure;
  failure.subsystem = "TERM";
  failure.subcode = 2014;
  failure.description = "Create error";
  failure.name = name;
  failure.dos_error = dos_error;
  failure.can_retry = true;
  failure.can_default = true;
  return failure;
}

}  // namespace

struct PrintDevice::State {
  State(platform::Platform& p, platform::FailureReport& r) : platform(p), report(r) {}

  platform::Platform& platform;
  platform::FailureReport& report;
  std::string device_setting = "SCREEN";
  bool printer_selected = false;
  std::string list_setting;
  std::unique_ptr<platform::File> list_file;
  std::uint16_t row = 0;
  std::uint16_t column = 0;
  bool text_form = false;
  std::string converted;  // the text form of the piece being written

  platform::ByteSink& destination() {
    return list_file ? static_cast<platform::ByteSink&>(*list_file) : platform.printer;
  }

  // Each piece is converted on its own, before it reaches the destination,
  // so a write that fails still falls on the piece it belongs to.
  void put(std::string_view piece, platform::SourceLine where, FromFile part = {0, 0}) {
    if (!text_form) return put_bytes(piece, where);
    const std::size_t file_begin = std::min(part.begin, piece.size());
    const std::size_t file_end = file_begin + std::min(part.length, piece.size() - file_begin);
    converted.clear();
    for (std::size_t i = 0; i < piece.size(); ++i) {
      const auto byte = static_cast<std::uint8_t>(piece[i]);
      if (i >= file_begin && i < file_end) {
        converted += text::cp437_picture(byte);
      } else if (byte != '\r') {
        converted += text::cp437_char(byte);
      }
    }
    put_bytes(converted, where);
  }

  // One piece, one write; what the destination did not take is offered
  // again, so nothing is lost or written twice.
  void put_bytes(std::string_view piece, platform::SourceLine where) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(piece.data());
    std::size_t done = 0;
    while (done < piece.size()) {
      const platform::WriteResult result =
          destination().write(std::span<const std::uint8_t>(bytes + done, piece.size() - done));
      done += std::min(result.taken, piece.size() - done);
      if (done == piece.size()) break;
      // A character device in text mode stops at an end-of-file mark.
      if (bytes[done] == kEndOfFileMark) {
        ++done;
        continue;
      }
      report.raise(print_error(), where);  // returns only for Retry
    }
  }

  void move_to(std::uint16_t to_row, std::uint16_t to_column, platform::SourceLine where) {
    if (to_row < row) {
      put("\f\r", where);
      row = 0;
      column = 0;
    }
    while (to_row > row) {
      put("\r\n", where);
      ++row;
      column = 0;
    }
    if (to_column < column) {
      put("\r", where);
      column = 0;
    }
    while (to_column > column) {
      const std::size_t n = std::min<std::size_t>(kSpaces.size(), to_column - column);
      put(kSpaces.substr(0, n), where);
      column = static_cast<std::uint16_t>(column + n);
    }
  }

  void write_text(std::string_view text, platform::SourceLine where, FromFile part = {0, 0}) {
    put(text, where, part);
    // Control bytes in the text move the column like any other byte; the row
    // follows the positioned writes only.
    column = static_cast<std::uint16_t>(column + text.size());
  }
};

PrintDevice::PrintDevice(platform::Platform& platform, platform::FailureReport& report)
    : state_(std::make_unique<State>(platform, report)) {}

PrintDevice::~PrintDevice() = default;

void PrintDevice::DEVICE_SELECT(const std::string& name) {
  state_->device_setting = up_to_blank(name);
  state_->printer_selected = state_->device_setting.compare(0, 4, "PRIN") == 0;
}

void PrintDevice::LIST_FILE_OPEN(const std::string& name, platform::SourceLine where) {
  State& s = *state_;
  s.list_file.reset();
  s.list_setting = up_to_blank(name);
  if (s.list_setting.empty()) return;

  const std::string resolved = resolve_list_file_name(s.list_setting);
  const ListDestination destination = destination_of(resolved);
  if (destination == ListDestination::Printer) {
    s.list_setting = resolved;
    return;
  }
  const std::string host_name =
      destination == ListDestination::File ? resolved : serial_device_path(destination);
  // A table, memo or index file is never emptied to take a listing: the
  // create is refused as the system refuses a file one may not write.
  const bool refused = destination == ListDestination::File && names_table_file(resolved);
  for (;;) {
    platform::OpenResult created = refused
                                       ? platform::OpenResult{nullptr, platform::dos::kAccessDenied}
                                       : s.platform.files.create(host_name);
    if (created.file) {
      s.list_file = std::move(created.file);
      s.list_setting = resolved;
      return;
    }
    if (s.report.raise(create_error(resolved, created.dos_error), where) ==
        platform::Choice::Default) {
      return;  // no list file: the listing goes to the standard printer device
    }
  }
}

void PrintDevice::SAY_AT(std::uint16_t row, std::uint16_t column,
                         const std::optional<std::string>& value, platform::SourceLine where) {
  if (!state_->printer_selected) return;
  state_->move_to(row, column, where);
  state_->write_text(value ? std::string_view(*value) : std::string_view("NIL"), where);
}

void PrintDevice::SAY_AT(std::uint16_t row, std::uint16_t column, const std::string& value,
                         FromFile part, platform::SourceLine where) {
  if (!state_->printer_selected) return;
  state_->move_to(row, column, where);
  state_->write_text(value, where, part);
}

void PrintDevice::SAY_PICT(std::uint16_t row, std::uint16_t column, long long number,
                           const std::string& picture, platform::SourceLine where) {
  if (!state_->printer_selected) return;
  state_->move_to(row, column, where);
  state_->write_text(FMT_PICT(number, picture), where);
}

void PrintDevice::WRITE_DOCUMENT(std::string_view bytes, platform::SourceLine where) {
  if (!state_->printer_selected) return;
  state_->put_bytes(bytes, where);
}

void PrintDevice::set_text_form(bool on) { state_->text_form = on; }
bool PrintDevice::text_form() const { return state_->text_form; }

std::uint16_t PrintDevice::print_row() const { return state_->row; }
std::uint16_t PrintDevice::print_column() const { return state_->column; }
const std::string& PrintDevice::list_file_setting() const { return state_->list_setting; }
bool PrintDevice::list_file_open() const { return state_->list_file != nullptr; }

}  // namespace korvide::output

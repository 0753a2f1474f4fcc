#include "output/print_device.h"

#include <algorithm>
#include <string_view>

#include "base/dos_error.h"
#include "failure/failures.h"
#include "output/gathered_output.h"
#include "output/list_file_name.h"
#include "output/value_format.h"
#include "platform/devices.h"
#include "text/cp437.h"

namespace korvide::output {
namespace {

constexpr std::string_view kSpaces =
    "                                                                ";
static_assert(kSpaces.size() == 64);

std::string up_to_blank(const std::string& text) { return text.substr(0, text.find(' ')); }

// A standard output that was closed at start is held by /dev/null only so
// that no file takes its number: what is sent there is lost, which is a
// failure, not a listing.
class ClosedAtStart : public platform::ByteSink {
 public:
  using platform::ByteSink::write;
  platform::WriteResult write(std::span<const std::uint8_t>) override {
    return {0, base::dos::kInvalidHandle};
  }
};

// The program's own bytes: no part of them came from a file.
constexpr FromFile kOwnBytes{0, 0};

}  // namespace

struct PrintDevice::State {
  State(platform::Platform& p, failure::FailureReport& r, std::vector<std::string> family)
      : platform(p), report(r), table_family(std::move(family)) {}

  platform::Platform& platform;
  failure::FailureReport& report;
  std::vector<std::string> table_family;
  std::string device_setting = "SCREEN";
  bool printer_selected = false;
  std::string list_setting;
  std::unique_ptr<platform::File> list_file;
  std::function<bool()> keep_existing;
  std::uint16_t row = 0;
  std::uint16_t column = 0;
  Form form = Form::Design;
  std::string converted;  // the piece being written, in its form
  GatheredOutput gathered{report};
  // In the text forms: nothing has been written on the line yet (a form
  // feed here needs no line end before it), and the blanks of the last move,
  // held back until it is known that no form feed follows them.
  bool line_start = true;
  std::size_t held_blanks = 0;
  base::SourceLine held_where = base::SourceLine::current();

  ClosedAtStart closed_printer;

  platform::ByteSink& destination() {
    if (list_file) return *list_file;
    if (platform.printer_kind == platform::StreamKind::ClosedAtStart) return closed_printer;
    return platform.printer;
  }

  bool at_terminal() const {
    return !list_file && platform.printer_kind == platform::StreamKind::Terminal;
  }

  // Each piece is converted on its own, before it reaches the destination,
  // so a write that fails still falls on the piece it belongs to.
  void put(std::string_view piece, base::SourceLine where, FromFile part = kOwnBytes) {
    if (form == Form::Design && !at_terminal()) return put_bytes(piece, where);
    if (form != Form::Design) {
      const bool form_feed_next = part.length == 0 && piece.starts_with('\f');
      if (!form_feed_next) put_held_blanks();
      held_blanks = 0;
    }
    const std::size_t file_begin = std::min(part.begin, piece.size());
    const std::size_t file_end = file_begin + std::min(part.length, piece.size() - file_begin);
    converted.clear();
    for (std::size_t i = 0; i < piece.size(); ++i) {
      convert(static_cast<std::uint8_t>(piece[i]), i >= file_begin && i < file_end);
    }
    put_bytes(converted, where);
  }

  void convert(std::uint8_t byte, bool from_file) {
    const bool control = byte < 0x20 || byte == 0x7F;
    if (from_file) {
      line_start = false;
      switch (form) {
        case Form::Design: converted += control ? '?' : static_cast<char>(byte); return;
        case Form::Text: converted += text::cp437_picture(byte); return;
        case Form::Plain:
          converted += control || byte >= 0x80 ? '?' : static_cast<char>(byte);
          return;
      }
    }
    if (form == Form::Design) {
      converted += static_cast<char>(byte);
      return;
    }
    if (byte == '\r') return;
    if (byte == '\f' && !line_start) converted += '\n';
    if (form == Form::Text) {
      converted += text::cp437_char(byte);
    } else {
      converted += text::cp437_plain(byte);
    }
    line_start = byte == '\n' || byte == '\f';
  }

  void put_held_blanks() {
    for (std::size_t left = held_blanks; left > 0;) {
      const std::size_t n = std::min(kSpaces.size(), left);
      put_bytes(kSpaces.substr(0, n), held_where);
      left -= n;
      line_start = false;
    }
    held_blanks = 0;
  }

  GatheredOutput::Unit unit() {
    using Unit = GatheredOutput::Unit;
    if (list_file) return list_file->is_regular() ? Unit::Page : Unit::Line;
    const platform::StreamKind kind = platform.printer_kind;
    return kind == platform::StreamKind::Terminal || kind == platform::StreamKind::Device
               ? Unit::Line
               : Unit::Page;
  }

  // The piece joins the page (or line) on its way to the destination, which
  // is chosen anew after each LIST_FILE_OPEN.
  bool destination_chosen = false;
  void put_bytes(std::string_view piece, base::SourceLine where) {
    if (!destination_chosen) {
      gathered.set_destination(destination(), unit());
      destination_chosen = true;
    }
    gathered.add(piece, where);
  }

  void move_to(std::uint16_t to_row, std::uint16_t to_column, base::SourceLine where) {
    if (to_row < row) {
      gathered.page_ends();
      put("\f\r", where);
      gathered.line_ended();
      row = 0;
      column = 0;
    }
    while (to_row > row) {
      put("\r\n", where);
      gathered.line_ended();
      ++row;
      column = 0;
    }
    if (to_column < column) {
      put("\r", where);
      column = 0;
    }
    if (form != Form::Design && to_column > column) {
      // A line of the text forms has no blanks at its end: those before a
      // form feed wait until the next write shows what follows them.
      held_blanks = to_column - column;
      held_where = where;
      column = to_column;
    }
    while (to_column > column) {
      const std::size_t n = std::min<std::size_t>(kSpaces.size(), to_column - column);
      put(kSpaces.substr(0, n), where);
      column = static_cast<std::uint16_t>(column + n);
    }
  }

  void write_text(std::string_view text, base::SourceLine where, FromFile part = kOwnBytes) {
    put(text, where, part);
    // Control bytes in the text move the column like any other byte; the row
    // follows the positioned writes only.
    column = static_cast<std::uint16_t>(column + text.size());
  }
};

PrintDevice::PrintDevice(platform::Platform& platform, failure::FailureReport& report,
                         std::vector<std::string> table_family)
    : state_(std::make_unique<State>(platform, report, std::move(table_family))) {
  // Whatever is gathered reaches its destination before any failure is put
  // to the user, so that it is there whatever the answer.
  report.set_before_report([s = state_.get()] { s->gathered.hand_over(); });
}

PrintDevice::~PrintDevice() { state_->report.set_before_report({}); }

void PrintDevice::hand_over() { state_->gathered.hand_over(); }

void PrintDevice::DEVICE_SELECT(const std::string& name) {
  state_->device_setting = up_to_blank(name);
  state_->printer_selected = state_->device_setting.compare(0, 4, "PRIN") == 0;
}

void PrintDevice::set_keep_existing(std::function<bool()> keep_existing) {
  state_->keep_existing = std::move(keep_existing);
}

void PrintDevice::LIST_FILE_OPEN(const std::string& name, base::SourceLine where) {
  State& s = *state_;
  s.gathered.hand_over();  // the last list file gets its listing before it is closed
  s.list_file.reset();
  s.destination_chosen = false;
  s.line_start = true;
  s.list_setting = name;
  if (s.list_setting.empty()) return;

  const std::string resolved = resolve_list_file_name(s.list_setting);
  const ListDestination destination = destination_of(resolved);
  if (destination == ListDestination::Printer) {
    s.list_setting = resolved;
    return;
  }
  const bool serial = destination != ListDestination::File;
  // A table, memo or index file is never emptied to take a listing: the
  // create is refused as the system refuses a file one may not write.
  const bool refused =
      destination == ListDestination::File && names_table_file(resolved, s.table_family);
  for (;;) {
    // A serial port is opened, never made: a missing one is no file to
    // create in /dev.
    platform::OpenResult created =
        refused  ? platform::OpenResult{nullptr, base::dos::kAccessDenied}
        : serial ? s.platform.files.open_device(
                       platform::serial_port_path(destination == ListDestination::Serial2 ? 2 : 1))
        : s.keep_existing && s.keep_existing() ? s.platform.files.create_new(resolved)
                                               : s.platform.files.create(resolved);
    if (created.file) {
      s.list_file = std::move(created.file);
      s.list_setting = resolved;
      return;
    }
    if (s.report.raise(failures::list_create_error(resolved, created.dos_error), where) ==
        failure::Choice::Default) {
      return;  // no list file: the listing goes to the standard printer device
    }
  }
}

void PrintDevice::SAY_AT(std::uint16_t row, std::uint16_t column,
                         const std::optional<std::string>& value, base::SourceLine where) {
  if (!state_->printer_selected) return;
  state_->move_to(row, column, where);
  state_->write_text(value ? std::string_view(*value) : std::string_view("NIL"), where);
}

void PrintDevice::SAY_AT(std::uint16_t row, std::uint16_t column, const std::string& value,
                         FromFile part, base::SourceLine where) {
  if (!state_->printer_selected) return;
  state_->move_to(row, column, where);
  state_->write_text(value, where, part);
}

void PrintDevice::SAY_PICT(std::uint16_t row, std::uint16_t column, long long number,
                           const std::string& picture, base::SourceLine where) {
  if (!state_->printer_selected) return;
  state_->move_to(row, column, where);
  state_->write_text(FMT_PICT(number, picture), where);
}

void PrintDevice::WRITE_DOCUMENT(std::string_view bytes, base::SourceLine where) {
  if (!state_->printer_selected) return;
  state_->put_bytes(bytes, where);
  // A terminal or a device gets a document's line as soon as it is whole.
  if (!bytes.empty() && bytes.back() == '\n') state_->gathered.line_ended();
}

void PrintDevice::set_form(Form form) { state_->form = form; }
void PrintDevice::set_text_form(bool on) { set_form(on ? Form::Text : Form::Design); }
bool PrintDevice::at_terminal() const { return state_->at_terminal(); }

void PrintDevice::start_listing() {
  state_->row = 0;
  state_->column = 0;
}

std::uint16_t PrintDevice::print_row() const { return state_->row; }
std::uint16_t PrintDevice::print_column() const { return state_->column; }
const std::string& PrintDevice::list_file_setting() const { return state_->list_setting; }
bool PrintDevice::list_file_open() const { return state_->list_file != nullptr; }

}  // namespace korvide::output

#include "output/print_device.h"

#include <algorithm>
#include <string_view>

#include "base/dos_error.h"
#include "output/gathered_output.h"
#include "output/value_format.h"
#include "text/cp437.h"
#include "text/display_width.h"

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
  State(platform::Platform& p, failure::FailureReport& r) : platform(p), report(r) {}

  platform::Platform& platform;
  failure::FailureReport& report;
  std::string device_setting = "SCREEN";
  bool printer_selected = false;
  std::string list_setting;
  platform::File* list_file = nullptr;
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
  void put(std::string_view piece, base::SourceLine where, const FromFile& part = kOwnBytes) {
    if (form == Form::Design && !at_terminal()) return put_bytes(piece, where);
    if (form != Form::Design) {
      const bool form_feed_next = part.length == 0 && piece.starts_with('\f');
      if (!form_feed_next) put_held_blanks();
      held_blanks = 0;
    }
    const std::size_t file_begin = std::min(part.begin, piece.size());
    const std::size_t file_end = file_begin + std::min(part.length, piece.size() - file_begin);
    converted.clear();
    if (form == Form::Text && part.whole_utf8) {
      convert_decoded(*part.whole_utf8);
      return put_bytes(converted, where);
    }
    const bool decoded = form == Form::Text && part.utf8.has_value();
    for (std::size_t i = 0; i < piece.size(); ++i) {
      if (decoded && i == file_begin) convert_decoded(*part.utf8);
      if (decoded && i >= file_begin && i < file_end) continue;
      convert(static_cast<std::uint8_t>(piece[i]), i >= file_begin && i < file_end);
    }
    if (decoded && file_begin == piece.size()) convert_decoded(*part.utf8);
    put_bytes(converted, where);
  }

  // A decoded text as it is, except that a control character (C0, DEL, C1),
  // which a code page gives for the control byte it came from, is drawn as
  // that byte's picture: no table can drive a terminal.
  void convert_decoded(std::string_view utf8) {
    if (!utf8.empty()) line_start = false;
    for (std::size_t i = 0; i < utf8.size();) {
      const auto byte = static_cast<std::uint8_t>(utf8[i]);
      const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
      const std::string_view character = utf8.substr(i, length);
      i += length;
      if (byte < 0x20 || byte == 0x7F) {
        converted += text::cp437_picture(byte);
      } else if (byte == 0xC2 && character.size() == 2 &&
                 static_cast<std::uint8_t>(character[1]) < 0xA0) {
        converted += text::cp437_picture(static_cast<std::uint8_t>(character[1]));
      } else {
        converted += character;
      }
    }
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
  bool page_at_a_time = false;
  void choose_destination() {
    if (destination_chosen) return;
    const GatheredOutput::Unit chosen = unit();
    gathered.set_destination(destination(), chosen);
    page_at_a_time = chosen == GatheredOutput::Unit::Page;
    destination_chosen = true;
  }
  void put_bytes(std::string_view piece, base::SourceLine where) {
    choose_destination();
    gathered.add(piece, where);
  }

  // A positioned write. In the design's form a page-at-a-time destination
  // takes its bytes as they are, the moves and the text in one piece: they
  // come from one call with one trace, so a failure in any of them is
  // reported alike, and no line end needs handing over on its own.
  void say(std::uint16_t to_row, std::uint16_t to_column, std::string_view text,
           base::SourceLine where, const FromFile& part = kOwnBytes) {
    choose_destination();
    if (form != Form::Design || !page_at_a_time)
      return say_converted(to_row, to_column, text, where, part);
    std::string_view lead;
    std::uint16_t at = column;
    if (to_row < row) {
      gathered.page_ends();
      lead = "\f\r";
      row = 0;
      at = 0;
    }
    const std::size_t rows = to_row - row;
    if (rows > 0) at = 0;
    const bool back = to_column < at;
    if (back) at = 0;
    const std::size_t blanks = to_column - at;
    const std::size_t size = lead.size() + 2 * rows + (back ? 1 : 0) + blanks + text.size();
    row = to_row;
    column = static_cast<std::uint16_t>(to_column + text.size());
    if (size == 0) return;
    char* out = gathered.add_room(size, where);
    out = std::copy(lead.begin(), lead.end(), out);
    for (std::size_t i = 0; i < rows; ++i) {
      *out++ = '\r';
      *out++ = '\n';
    }
    if (back) *out++ = '\r';
    out = std::fill_n(out, blanks, ' ');
    std::copy(text.begin(), text.end(), out);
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

  // Kept apart from the design's bytes, which most listings take.
  [[gnu::noinline]] void say_converted(std::uint16_t to_row, std::uint16_t to_column,
                                       std::string_view text, base::SourceLine where,
                                       const FromFile& part) {
    move_to(to_row, to_column, where);
    write_text(text, where, part);
  }

  void write_text(std::string_view text, base::SourceLine where, const FromFile& part = kOwnBytes) {
    put(text, where, part);
    // Control bytes in the text move the column like any other byte; the row
    // follows the positioned writes only. A decoded part takes the columns
    // of its characters.
    std::size_t columns = text.size();
    if (form == Form::Text && part.whole_utf8) {
      columns = text::display_width(*part.whole_utf8);
    } else if (form == Form::Text && part.utf8) {
      const std::size_t begin = std::min(part.begin, text.size());
      columns -= std::min(part.length, text.size() - begin);
      columns += text::display_width(*part.utf8);
    }
    column = static_cast<std::uint16_t>(column + columns);
  }
};

PrintDevice::PrintDevice(platform::Platform& platform, failure::FailureReport& report)
    : state_(std::make_unique<State>(platform, report)) {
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

void PrintDevice::use_list_file(platform::File* file, const std::string& setting) {
  State& s = *state_;
  s.gathered.hand_over();  // the last list file gets its listing before it is let go
  s.list_file = file;
  s.destination_chosen = false;
  s.line_start = true;
  s.list_setting = setting;
}

void PrintDevice::drop_gathered() { state_->gathered.drop(); }

void PrintDevice::SAY_AT(std::uint16_t row, std::uint16_t column, std::string_view value,
                         base::SourceLine where) {
  if (!state_->printer_selected) return;
  state_->say(row, column, value, where);
}

void PrintDevice::SAY_AT(std::uint16_t row, std::uint16_t column,
                         const std::optional<std::string>& value, base::SourceLine where) {
  SAY_AT(row, column, value ? std::string_view(*value) : std::string_view("NIL"), where);
}

void PrintDevice::SAY_AT(std::uint16_t row, std::uint16_t column, const std::string& value,
                         const FromFile& part, base::SourceLine where) {
  if (!state_->printer_selected) return;
  state_->say(row, column, value, where, part);
}

void PrintDevice::SAY_PICT(std::uint16_t row, std::uint16_t column, long long number,
                           std::string_view picture, base::SourceLine where) {
  if (!state_->printer_selected) return;
  state_->say(row, column, FMT_PICT(number, picture), where);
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
bool PrintDevice::decodes_file_texts() const { return state_->form == Form::Text; }

void PrintDevice::start_listing() {
  state_->row = 0;
  state_->column = 0;
}

std::uint16_t PrintDevice::print_row() const { return state_->row; }
std::uint16_t PrintDevice::print_column() const { return state_->column; }
const std::string& PrintDevice::list_file_setting() const { return state_->list_setting; }
bool PrintDevice::list_file_open() const { return state_->list_file != nullptr; }

}  // namespace korvide::output

// The print device: positioned writes (row, column) become the bytes of the
// list file or of the standard printer device, handed over a page at a time
// to regular files and pipes and a line at a time to terminals and devices;
// a run ended by a failure still leaves every byte written before it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/source_line.h"
#include "failure/failure_report.h"
#include "platform/platform.h"

namespace korvide::output {

// The part of a text that was taken from the user's files: a field name, a
// tag name, a key expression, the alias inside the title. By default the
// whole text.
struct FromFile {
  std::size_t begin = 0;
  std::size_t length = std::string::npos;
  // The part read by the table's code page, as UTF-8, for the text form: it
  // is written there in place of the part's bytes and takes as many columns
  // as a terminal gives it. Without it the bytes are read as code page 437.
  std::optional<std::string> utf8 = std::nullopt;
  // The whole text as the text form writes it, already UTF-8 (the table's
  // texts decoded, the program's characters mapped), where the decoded part
  // changes how the rest is laid out: a title centred on its columns.
  std::optional<std::string> whole_utf8 = std::nullopt;
};

// A failure report raised inside these operations names the caller's line
// (`where`) in the call trace, since the caller is the procedure that stands
// there.
class PrintDevice {
 public:
  PrintDevice(platform::Platform& platform, failure::FailureReport& report);
  ~PrintDevice();

  void DEVICE_SELECT(const std::string& name);
  // Where printer output goes from now on, once what was gathered for the
  // last destination is handed over: a list file opened by the run (it
  // stays the caller's; regular files get the listing a page at a time,
  // devices a line at a time), or none, the standard printer device.
  // `setting` is the name it was opened by.
  void use_list_file(platform::File* file, const std::string& setting);
  // What is gathered and not yet handed over is dropped: the listing it
  // belongs to was given up.
  void drop_gathered();
  // With the screen selected nothing is written and the position stays:
  // the console carries messages only.
  void SAY_AT(std::uint16_t row, std::uint16_t column, std::string_view value,
              base::SourceLine where = base::SourceLine::current());
  // The same for the texts callers hold, which would otherwise convert as
  // well to the value that may be missing below.
  void SAY_AT(std::uint16_t row, std::uint16_t column, const char* value,
              base::SourceLine where = base::SourceLine::current()) {
    SAY_AT(row, column, std::string_view(value), where);
  }
  void SAY_AT(std::uint16_t row, std::uint16_t column, const std::string& value,
              base::SourceLine where = base::SourceLine::current()) {
    SAY_AT(row, column, std::string_view(value), where);
  }
  // A value that is missing is shown as NIL.
  void SAY_AT(std::uint16_t row, std::uint16_t column, const std::optional<std::string>& value,
              base::SourceLine where = base::SourceLine::current());
  // A text of which `part` came from a file: in the text form its control
  // bytes are drawn as their pictures, so no table can drive a terminal.
  void SAY_AT(std::uint16_t row, std::uint16_t column, const std::string& value,
              const FromFile& part, base::SourceLine where = base::SourceLine::current());
  void SAY_PICT(std::uint16_t row, std::uint16_t column, long long number, std::string_view picture,
                base::SourceLine where = base::SourceLine::current());

  // A document already in its final encoding (a JSON line): its bytes go
  // out as they are, whatever the text form, and the print position stays.
  void WRITE_DOCUMENT(std::string_view bytes, base::SourceLine where = base::SourceLine::current());

  // How the listing's bytes reach the destination.
  //  Design: the bytes as they are, code page 437 with CR LF.
  //  Text: for people and text tools, each byte as its code page 437
  //    character in UTF-8; no CR is written (lines end in LF alone), every
  //    form feed starts a line (a line end before it when its line has
  //    none, the blanks that only led up to it left out), and the parts
  //    taken from files have their control bytes drawn as pictures.
  //  Plain: the text form in ASCII, for a terminal that does not speak
  //    UTF-8: the frame as + - = |, and every byte of a file text above
  //    0x7F or below 0x20 (and 0x7F) as "?".
  // At a terminal a file text's control bytes are "?" in the design's form
  // too, so no table can drive the terminal. The print row and column count
  // characters in every form.
  enum class Form { Design, Text, Plain };
  void set_form(Form form);
  // set_form(Text) when on, set_form(Design) when off.
  void set_text_form(bool on);
  // True in the text form, the only one that writes a file text as its
  // decoded UTF-8 (FromFile::utf8 and whole_utf8): the others never read it.
  bool decodes_file_texts() const;

  // True while printer output goes to standard output and that is a
  // terminal: a person reads it there, not a printer or a program.
  bool at_terminal() const;

  // Another listing follows on the same destination: it starts at the top
  // of a page with nothing between, as the first did, so that each table's
  // bytes are those it has when listed alone.
  void start_listing();

  // The end of the listing: everything gathered goes to the destination
  // now. A short write is reported for the piece it fell in, with the trace
  // that stood when that piece was put.
  void hand_over();

  std::uint16_t print_row() const;
  std::uint16_t print_column() const;
  // The last list-file name given, or the resolved name once it is open.
  const std::string& list_file_setting() const;
  // True while printer output goes to a created file (not the standard
  // printer device).
  bool list_file_open() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace korvide::output

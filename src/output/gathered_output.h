// The listing's bytes on their way to the destination. A write per piece
// (each text, line end and run of spaces) made a page about 360 system
// calls; here the pieces are gathered and handed over a page (or 64 KiB)
// at a time to a regular file or a pipe, and a line at a time to a terminal
// or a device, so that a printer still prints each line as it comes.
//
// Every piece keeps the call trace and the call site it was put at, so a
// write the destination does not take in full is reported as "Print error"
// for the piece in which the first byte not taken lies, exactly as if each
// piece had been written alone, with the write's DOS error (a write cut
// short without one is a full disk); Retry goes on from that byte, Quit leaves
// the bytes taken before it. A character device in text mode stops in
// front of 0x1A: that byte is skipped and the write goes on.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/source_line.h"
#include "failure/failure_report.h"
#include "platform/byte_sink.h"

namespace korvide::output {

class GatheredOutput {
 public:
  enum class Unit { Page, Line };
  static constexpr std::size_t kMostGathered = std::size_t{64} * 1024;

  explicit GatheredOutput(failure::FailureReport& report);

  // Where the bytes go from now on, and in what units. Hand over what was
  // gathered for the last destination first.
  void set_destination(platform::ByteSink& sink, Unit unit);

  // A piece, with the call trace that stands now and its call site.
  void add(std::string_view bytes, base::SourceLine where);
  // The same for a piece of `size` bytes (not none) that the caller writes
  // into the room returned, at once and before anything else is added.
  char* add_room(std::size_t size, base::SourceLine where);
  // The device has put a line end: a line-at-a-time destination gets it.
  void line_ended();
  // A new page is about to begin: a page-at-a-time destination gets the
  // page that ends here.
  void page_ends();

  // Hands everything gathered to the destination: at the end of a page or
  // of the listing, and before any failure is put to the user. Returns only
  // when every byte was taken (or the user chose Retry until it was); Quit
  // drops what was not taken and ends the run. Does nothing while a hand-over
  // is already under way (a failure report raised by it).
  void hand_over();

  // Forgets what is gathered, unless a hand-over is under way.
  void drop() {
    if (!handing_over_) clear();
  }

  bool empty() const { return size_ == 0; }

 private:
  struct Piece {
    std::size_t end;  // one past its last byte
    failure::CallTrace::Position trace;
    base::SourceLine where;
  };

  const Piece& piece_at(std::size_t offset) const;
  void raise_for(const Piece& piece, int dos_error);
  void clear();
  void grow(std::size_t size);

  failure::FailureReport& report_;
  platform::ByteSink* sink_ = nullptr;
  Unit unit_ = Unit::Page;
  // The bytes gathered, in room that grows without being filled first: the
  // caller of add_room writes it.
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::size_t room_ = 0;
  std::vector<Piece> pieces_;
  bool handing_over_ = false;
};

}  // namespace korvide::output

#include "output/gathered_output.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "failure/failures.h"

namespace korvide::output {
namespace {

constexpr std::uint8_t kEndOfFileMark = 0x1A;
// A page of a listing is a few KiB in at most a few hundred pieces.
constexpr std::size_t kFirstReserved = std::size_t{16} * 1024;
constexpr std::size_t kFirstPieces = 512;

}  // namespace

GatheredOutput::GatheredOutput(failure::FailureReport& report) : report_(report) {}

void GatheredOutput::set_destination(platform::ByteSink& sink, Unit unit) {
  if (sink_ != &sink) hand_over();
  sink_ = &sink;
  unit_ = unit;
}

void GatheredOutput::add(std::string_view bytes, base::SourceLine where) {
  if (!bytes.empty()) std::memcpy(add_room(bytes.size(), where), bytes.data(), bytes.size());
}

char* GatheredOutput::add_room(std::size_t size, base::SourceLine where) {
  if (size_ != 0 && size_ + size > kMostGathered) hand_over();
  if (size_ + size > room_) grow(size_ + size);
  const std::size_t begin = size_;
  size_ += size;
  const failure::CallTrace::Position trace = report_.trace().position();
  // Put from the same place with the same trace: a failure in either piece
  // is reported alike, so one record serves both.
  if (!pieces_.empty() && pieces_.back().trace == trace &&
      pieces_.back().where.line() == where.line()) {
    pieces_.back().end = size_;
  } else {
    pieces_.push_back({size_, trace, where});
  }
  return bytes_.get() + begin;
}

void GatheredOutput::grow(std::size_t size) {
  // A page of the listing fits in the first room, without growing on the
  // way; a piece larger than a hand-over's gets room of its own size.
  if (room_ == 0) pieces_.reserve(kFirstPieces);
  const std::size_t room = std::max({size, kFirstReserved, 2 * room_});
  std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(room);
  if (size_ != 0) std::memcpy(bytes.get(), bytes_.get(), size_);
  bytes_ = std::move(bytes);
  room_ = room;
}

void GatheredOutput::line_ended() {
  if (unit_ == Unit::Line) hand_over();
}

void GatheredOutput::page_ends() { hand_over(); }

const GatheredOutput::Piece& GatheredOutput::piece_at(std::size_t offset) const {
  auto at = std::upper_bound(pieces_.begin(), pieces_.end(), offset,
                             [](std::size_t o, const Piece& p) { return o < p.end; });
  return at != pieces_.end() ? *at : pieces_.back();
}

void GatheredOutput::raise_for(const Piece& piece, int dos_error) {
  // The report names the procedures that stood when the piece was put, not
  // those standing now.
  const std::vector<failure::CallTrace::Frame> stood = report_.trace().frames_at(piece.trace);
  report_.raise_with_trace(failures::print_error(dos_error), stood, piece.where);  // Retry
}

void GatheredOutput::clear() {
  size_ = 0;
  pieces_.clear();
}

void GatheredOutput::hand_over() {
  if (handing_over_ || size_ == 0 || sink_ == nullptr) return;
  handing_over_ = true;
  // Whether every byte went or Quit ends the run, nothing gathered is
  // offered a second time.
  struct Done {
    GatheredOutput& out;
    ~Done() {
      out.clear();
      out.handing_over_ = false;
    }
  } done{*this};
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes_.get());
  std::size_t at = 0;
  while (at < size_) {
    const platform::WriteResult result =
        sink_->write(std::span<const std::uint8_t>(data + at, size_ - at));
    at += std::min(result.taken, size_ - at);
    if (at == size_) break;
    if (data[at] == kEndOfFileMark) {
      ++at;
      continue;
    }
    raise_for(piece_at(at), result.dos_error);
  }
}

}  // namespace korvide::output

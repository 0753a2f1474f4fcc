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
// A listing's page is about 4 KiB in about 200 pieces of distinct places.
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
  if (!bytes_.empty() && bytes_.size() + size > kMostGathered) hand_over();
  if (pieces_.capacity() == 0) {
    // A page of the listing fits without growing on the way.
    bytes_.reserve(kFirstReserved);
    pieces_.reserve(kFirstPieces);
  }
  const std::size_t begin = bytes_.size();
  bytes_.resize(begin + size);
  const failure::CallTrace::Position trace = report_.trace().position();
  // Put from the same place with the same trace: a failure in either piece
  // is reported alike, so one record serves both.
  if (!pieces_.empty() && pieces_.back().trace == trace &&
      pieces_.back().where.line() == where.line()) {
    pieces_.back().end = bytes_.size();
  } else {
    pieces_.push_back({bytes_.size(), trace, where});
  }
  return bytes_.data() + begin;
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
  bytes_.clear();
  pieces_.clear();
}

void GatheredOutput::hand_over() {
  if (handing_over_ || bytes_.empty() || sink_ == nullptr) return;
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
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes_.data());
  std::size_t at = 0;
  while (at < bytes_.size()) {
    const platform::WriteResult result =
        sink_->write(std::span<const std::uint8_t>(data + at, bytes_.size() - at));
    at += std::min(result.taken, bytes_.size() - at);
    if (at == bytes_.size()) break;
    if (data[at] == kEndOfFileMark) {
      ++at;
      continue;
    }
    raise_for(piece_at(at), result.dos_error);
  }
}

}  // namespace korvide::output

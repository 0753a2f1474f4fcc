#include "output/gathered_output.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>

#include "failure/failures.h"

namespace korvide::output {
namespace {

constexpr std::uint8_t kEndOfFileMark = 0x1A;

bool same_frames(std::span<const failure::CallTrace::Frame> a,
                 std::span<const failure::CallTrace::Frame> b) {
  if (a.size() != b.size()) return false;
  // Innermost first: that is where traces of neighbouring pieces differ.
  for (std::size_t i = a.size(); i-- > 0;) {
    if (a[i].line != b[i].line || a[i].procedure != b[i].procedure) return false;
  }
  return true;
}

}  // namespace

GatheredOutput::GatheredOutput(failure::FailureReport& report) : report_(report) {}

void GatheredOutput::set_destination(platform::ByteSink& sink, Unit unit) {
  if (sink_ != &sink) hand_over();
  sink_ = &sink;
  unit_ = unit;
}

void GatheredOutput::add(std::string_view bytes, base::SourceLine where) {
  if (bytes.empty()) return;
  if (!bytes_.empty() && bytes_.size() + bytes.size() > kMostGathered) hand_over();
  const failure::CallTrace& trace = report_.trace();
  const std::vector<failure::CallTrace::Frame>& now = trace.frames();
  bytes_.append(bytes);
  if (!pieces_.empty()) {
    Piece& last = pieces_.back();
    std::span<const failure::CallTrace::Frame> before(frames_.data() + last.frames_begin,
                                                      last.frames_end - last.frames_begin);
    const bool unchanged = trace.changes() == trace_changes_;
    trace_changes_ = trace.changes();
    if (unchanged || same_frames(before, now)) {
      // Put from the same place with the same trace: a failure in either
      // piece is reported alike, so one record serves both.
      if (last.where.line() == where.line()) {
        last.end = bytes_.size();
        return;
      }
      pieces_.push_back({bytes_.size(), last.frames_begin, last.frames_end, where});
      return;
    }
  }
  trace_changes_ = trace.changes();
  const std::size_t begin = frames_.size();
  frames_.insert(frames_.end(), now.begin(), now.end());
  pieces_.push_back({bytes_.size(), begin, frames_.size(), where});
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
  // those standing now; the hand-over under way keeps frames_ as it is.
  const std::span<const failure::CallTrace::Frame> stood(frames_.data() + piece.frames_begin,
                                                         piece.frames_end - piece.frames_begin);
  report_.raise_with_trace(failures::print_error(dos_error), stood, piece.where);  // Retry
}

void GatheredOutput::clear() {
  bytes_.clear();
  pieces_.clear();
  frames_.clear();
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

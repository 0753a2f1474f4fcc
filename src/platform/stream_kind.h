// What a standard stream was when the run started: the listing is handed to
// a terminal a line at a time and to files and pipes in larger pieces, and a
// stream that was closed is no destination at all.
#pragma once

namespace korvide::platform {

enum class StreamKind { Terminal, Pipe, RegularFile, Device, ClosedAtStart };

}  // namespace korvide::platform

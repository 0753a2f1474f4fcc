// The one place where a POSIX errno becomes one of the DOS error codes
// (base/dos_error.h) the program reports.
#pragma once

namespace korvide::platform {

int dos_error_from_errno(int errno_value);

}  // namespace korvide::platform

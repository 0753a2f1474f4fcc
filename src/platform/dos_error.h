// DOS error codes as the program reports them, and the one place where a
// POSIX errno becomes one.
#pragma once

namespace korvide::platform {

namespace dos {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kWriteProtected = 19;
inline constexpr int kGeneralFailure = 31;
inline constexpr int kSharingViolation = 32;
inline constexpr int kDiskFull = 39;
inline constexpr int kFileExists = 80;
}  // namespace dos

int dos_error_from_errno(int errno_value);

}  // namespace korvide::platform

// DOS error codes as the program reports them ("(DOS Error 5)"). They are
// the program's own numbers, whatever system it runs on: the platform maps
// its system's errors onto them, the failures show them.
#pragma once

namespace korvide::base::dos {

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

}  // namespace korvide::base::dos

/*
 * Folds errno values into fewer DOS codes with one switch; several causes share a code, so the
 * errno cannot be recovered from it.
 */
#include "platform/dos_error.h"

#include <cerrno>

#include "base/dos_error.h"

namespace korvide::platform {

namespace dos = base::dos;

int dos_error_from_errno(int errno_value) {
  switch (errno_value) {
    case ENOENT: return dos::kFileNotFound;
    case ENOTDIR: return dos::kPathNotFound;
    case EMFILE:
    case ENFILE: return dos::kTooManyOpenFiles;
    case EACCES:
    case EPERM: return dos::kAccessDenied;
    case EBADF: return dos::kInvalidHandle;
    case EROFS: return dos::kWriteProtected;
    case EWOULDBLOCK: return dos::kSharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dos::kDiskFull;
    case EEXIST: return dos::kFileExists;
    // Any value not listed, 0 included, ends here, so call this only after a failure.
    default: return dos::kGeneralFailure;
  }
}

}  // namespace korvide::platform

/*
 * Checks errno values against the DOS error numbers they are turned into. Several share a number,
 * as ENOSPC, EDQUOT and EFBIG share 39, so the errno cannot be recovered from the result.
 */
#include "platform/dos_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace korvide::platform {
namespace {

TEST(DosError, MapsEveryErrnoTheProgramMeets) {
  struct Case {
    int errno_value;
    int dos;
  };
  const Case cases[] = {
      {ENOENT, 2},  {ENOTDIR, 3}, {EMFILE, 4},       {ENFILE, 4},  {EACCES, 5},  {EPERM, 5},
      {EBADF, 6},   {EROFS, 19},  {EWOULDBLOCK, 32}, {ENOSPC, 39}, {EDQUOT, 39}, {EFBIG, 39},
      {EEXIST, 80}, {EIO, 31},    {EINVAL, 31},      {EISDIR, 31},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos_error_from_errno(c.errno_value), c.dos) << "errno " << c.errno_value;
  }
}

}  // namespace
}  // namespace korvide::platform

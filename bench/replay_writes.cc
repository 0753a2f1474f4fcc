// korvide_replay_writes: makes the writes a listing made, and nothing else:
// creates FILE anew and writes to it, one write per line of SIZES (a byte count
// each), as the listing did. Timed beside the listing, it shows what the
// unbuffered output costs on this machine and what the rest of a run costs.
//
//   korvide_replay_writes SIZES FILE
//
// It is linked statically and keeps to plain system calls, so that its
// start costs what a small static program's start costs.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

bool read_all(const char* path, std::vector<char>& out) {
  const int fd = ::open(path, O_RDONLY);
  if (fd < 0) return false;
  char block[65536];
  ssize_t n = 0;
  while ((n = ::read(fd, block, sizeof block)) > 0) out.insert(out.end(), block, block + n);
  ::close(fd);
  return n == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::vector<char> sizes;
  if (!read_all(argv[1], sizes)) return 1;
  sizes.push_back('\0');
  static char bytes[65536];
  for (char& c : bytes) c = ' ';
  // A new file, as the listing's is (its old one was renamed to the backup):
  // emptying a file that holds data makes ext4 flush it at close, a cost
  // the listing does not pay.
  ::unlink(argv[2]);
  const int fd = ::open(argv[2], O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return 1;
  const char* at = sizes.data();
  char* end = nullptr;
  for (long size = std::strtol(at, &end, 10); end != at; size = std::strtol(at, &end, 10)) {
    at = end;
    if (size < 0 || size > static_cast<long>(sizeof bytes)) return 1;
    if (::write(fd, bytes, static_cast<std::size_t>(size)) != size) return 1;
  }
  return ::close(fd) == 0 ? 0 : 1;
}

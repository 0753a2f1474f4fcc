/* The floor for the sample's listing: a static C program that makes the
   system calls korvide makes for `korvide CUSTOMER` once its list file and
   backup exist (bench/RESULTS.md lists them), in the same order, with the
   same sizes, and does nothing else: no listing is composed, the bytes
   written are blanks. What korvide costs beyond this is its own work.

     korvide_bench_floor TABLE LISTING_BYTES     (in the table's folder)

   TABLE is the name before the extension (CUSTOMER). The list file is
   FLOOR.STR, its backup FLOOR.Bak, the temporary file .FLOOR.STR.floor:
   names of its own, so that korvide's list file in the same folder stays
   a listing (korvide erases nothing else as a backup). */
#define _GNU_SOURCE
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static char name_buffer[2][300];

static const char* named(int slot, const char* table, const char* extension) {
  snprintf(name_buffer[slot], sizeof name_buffer[slot], "%s%s", table, extension);
  return name_buffer[slot];
}

static void on_signal(int signal_number) { _exit(128 + signal_number); }

int main(int argc, char** argv) {
  if (argc != 3) {
    fputs("usage: korvide_bench_floor TABLE LISTING_BYTES\n", stderr);
    return 2;
  }
  const char* table = argv[1];
  const size_t listing = (size_t)strtoul(argv[2], NULL, 10);
  const char* dbf = named(0, table, ".DBF");
  const char* cdx = named(1, table, ".CDX");
  const char* str = "FLOOR.STR";
  const char* bak = "FLOOR.Bak";
  const char* temporary = ".FLOOR.STR.floor";
  struct stat st;
  struct termios tty;
  static char buffer[65536];

  /* The standard streams are checked, standard output's kind found. */
  struct pollfd streams[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  poll(streams, 3, 0);
  fstat(1, &st);
  ioctl(1, TCGETS, &tty);
  ioctl(2, TCGETS, &tty);
  signal(SIGXFSZ, SIG_IGN);

  /* The table word, the folder read once. */
  stat(dbf, &st);
  const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (folder >= 0) {
    while (getdents64(folder, buffer, 32768) > 0) {
    }
    close(folder);
  }

  /* The table's header and descriptors, locked before its length is asked. */
  const int table_fd = open(dbf, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (table_fd < 0) return 1;
  flock(table_fd, LOCK_SH | LOCK_NB);
  fstat(table_fd, &st);
  pread(table_fd, buffer, 32, 0);
  const size_t header = (size_t)(unsigned char)buffer[8] | (size_t)(unsigned char)buffer[9] << 8;
  pread(table_fd, buffer, header - 32 > sizeof buffer ? sizeof buffer : header - 32, 32);

  /* The structural index: its header, the tag directory, the tags. */
  const int index_fd = open(cdx, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  flock(index_fd, LOCK_SH | LOCK_NB);
  fstat(index_fd, &st);
  pread(index_fd, buffer, 1024, 0);
  pread(index_fd, buffer, 512, 1024);
  pread(index_fd, buffer, 1024, 1536);
  pread(index_fd, buffer, 1024, 8704);

  /* The record count for the findings. */
  fstat(table_fd, &st);

  /* The list file and its backup are looked at; the backup is read to
     see it is an earlier listing. */
  lstat(str, &st);
  lstat(bak, &st);
  const int backup_fd = open(bak, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (backup_fd >= 0) {
    flock(backup_fd, LOCK_SH | LOCK_NB);
    fstat(backup_fd, &st);
    pread(backup_fd, buffer, 4096, 0);
    close(backup_fd);
  }

  /* The temporary file, guarded against signals, written whole. */
  char suffix[6];
  getrandom(suffix, sizeof suffix, GRND_NONBLOCK);
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = on_signal;
  const int signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
  for (int i = 0; i < 5; ++i) sigaddset(&action.sa_mask, signals[i]);
  for (int i = 0; i < 5; ++i) sigaction(signals[i], &action, NULL);
  const int out =
      open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (out < 0) return 1;

  /* The page: the table's size and date in local time, its record count. */
  stat(dbf, &st);
  time_t stamp = st.st_mtime;
  struct tm local;
  localtime_r(&stamp, &local);
  fstat(table_fd, &st);
  memset(buffer, ' ', sizeof buffer);
  for (size_t left = listing; left > 0;) {
    const ssize_t wrote = write(out, buffer, left > sizeof buffer ? sizeof buffer : left);
    if (wrote <= 0) return 1;
    left -= (size_t)wrote;
  }
  close(out);

  /* The earlier listing to the backup name, the new one into place. */
  lstat(str, &st);
  lstat(bak, &st);
  unlink(bak);
  renameat2(AT_FDCWD, str, AT_FDCWD, bak, RENAME_NOREPLACE);
  rename(temporary, str);
  close(index_fd);
  close(table_fd);
  return 0;
}

// The built program on the POSIX file system, where the faults are real: a
// second process holding a file with an exclusive flock, a user who may
// only read (tests run as root in CI, so the program is started as uid
// 65534), a read-only mount, and a file-size limit and a full tmpfs that
// stop the listing in the middle. The files are the in-memory worlds' files with the same
// time, and the zone is fixed, so the listings are byte for byte the ones
// the in-memory runs write. Every run leaves the user's files with their
// bytes, mode and modification time.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "reliability/fixtures.h"
#include "reliability/host_fixtures.h"
#include "support/earlier_output.h"
#include "support/lock_holder.h"
#include "support/paths.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace korvide::testing::reliability {
namespace {

// ---- another process holds a file with an exclusive flock ----

TEST(PosixHeld, TableOrMemoHeldEndsWithUnableToOpen) {
  struct Case {
    const char* what;
    WorldSetup setup;
    const char* held;
  } cases[] = {
      {"table", cdx_world, "CUST.DBF"},
      {"table beside an NTX", ntx_world, "CUST.DBF"},
      {"FPT memo", memo_world, "CUST.FPT"},
      {"DBT memo", ntx_memo_world, "CUST.DBT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    put_on_host(c.setup, dir.path());
    dir.write("CUST.STR", "an earlier listing");
    const HostSnapshot before = snapshot_tree(dir.path());
    ExclusiveLockHolder holder(dir.path() + "/" + c.held);
    ASSERT_TRUE(holder.holding());
    const BinaryRun run = run_binary(korvide_request(dir.path(), {"cust"}));
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 4);
    EXPECT_EQ(run.err, kOpenMessage);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(dir.read("CUST.STR"), "an earlier listing");  // nothing changed
    EXPECT_FALSE(dir.exists("cust.Bak"));
    EXPECT_EQ(host_files_touched(dir.path(), before, kCustOwn), "");
  }
}

TEST(PosixHeld, HeldIndexIsSimplyNotAttached) {
  for (const NamedWorld& world : every_index_kind()) {
    SCOPED_TRACE(world.what);
    TempDir dir;
    put_on_host(world.setup, dir.path());
    const HostSnapshot before = snapshot_tree(dir.path());
    ExclusiveLockHolder holder(dir.path() + "/" + world.index);
    ASSERT_TRUE(holder.holding());
    const BinaryRun run = run_binary(korvide_request(dir.path(), {"CUST"}));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "\r\nNOTE: " + std::string(world.index) +
                           " is held by another program; its orders are not listed" +
                           kRunEndsTheLine);
    EXPECT_TRUE(
        same_listing(undisturbed_listing(without(world.setup, world.index)),
                     dir.exists("CUST.STR") ? std::optional(dir.read("CUST.STR")) : std::nullopt));
    EXPECT_EQ(host_files_touched(dir.path(), before, kCustOwn), "");
  }
}

// ---- a user who may only read ----

// The request run as uid 65534 when this process is root (a read-only mode
// does not bind root); as it is otherwise. No value when that cannot be.
std::optional<BinaryRequest> as_ordinary_user(BinaryRequest request) {
  if (::geteuid() != 0) return request;
  if (!std::filesystem::exists("/usr/bin/setpriv")) return std::nullopt;
  std::vector<std::string> args = {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                   request.program.empty() ? korvide_binary() : request.program};
  args.insert(args.end(), request.args.begin(), request.args.end());
  request.program = "/usr/bin/setpriv";
  request.args = std::move(args);
  return request;
}

TEST(PosixReadOnly, FilesTheUserMayOnlyReadAreListed) {
  for (const NamedWorld& world : {every_index_kind()[0], every_index_kind()[2],
                                  NamedWorld{"FPT memo", memo_world, "CUST.FPT"}}) {
    SCOPED_TRACE(world.what);
    TempDir dir;
    put_on_host(world.setup, dir.path());
    for (const std::string& name : dir.names()) {
      ASSERT_EQ(::chmod((dir.path() + "/" + name).c_str(), 0444), 0);
    }
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);  // the list file may be made
    const HostSnapshot before = snapshot_tree(dir.path());
    std::optional<BinaryRequest> request = as_ordinary_user(korvide_request(dir.path(), {"CUST"}));
    if (!request)
      GTEST_SKIP()
          << "running as root without /usr/bin/setpriv (util-linux), so not as an ordinary user";
    const BinaryRun run = run_binary(*request);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(
        same_listing(undisturbed_listing(world.setup),
                     dir.exists("CUST.STR") ? std::optional(dir.read("CUST.STR")) : std::nullopt));
    EXPECT_EQ(host_files_touched(dir.path(), before, kCustOwn), "");
  }
}

TEST(PosixReadOnly, ATableTheUserMayNotReadIsAnOpenError) {
  const std::string message = "Error DBFCDX/1001  Open error: CUST.DBF";
  struct Case {
    const char* answers;
    int exit_code;
    std::string console;
  } cases[] = {
      {"", 1,
       asked(message, 5, "Quit, Retry, Default") +
           quit_trace(message, 5, {"TABLE_OPEN", "OPENFILE", "MAIN"})},
      {"R\nQ\n", 1,
       asked(message, 5, "Quit, Retry, Default") + asked(message, 5, "Quit, Retry, Default") +
           quit_trace(message, 5, {"TABLE_OPEN", "OPENFILE", "MAIN"})},
      // Default: no table; ORDER_ADD of the structural index and the index
      // count each meet the missing work area.
      {"D\nD\nD\n", 0,
       asked(message, 5, "Quit, Retry, Default") +
           asked("Error DBCMD/2001  Workarea not in use", std::nullopt, "Quit, Default") +
           asked("Error DBCMD/2001  Workarea not in use", std::nullopt, "Quit, Default") +
           kRunEndsTheLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    TempDir dir;
    put_on_host(cdx_world, dir.path());
    ASSERT_EQ(::chmod((dir.path() + "/CUST.DBF").c_str(), 0000), 0);
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    const HostSnapshot before = snapshot_tree(dir.path());
    std::optional<BinaryRequest> request =
        as_ordinary_user(korvide_request(dir.path(), {"CUST"}, c.answers));
    if (!request)
      GTEST_SKIP()
          << "running as root without /usr/bin/setpriv (util-linux), so not as an ordinary user";
    const BinaryRun run = run_binary(*request);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(without_line_numbers(run.err), c.console);
    EXPECT_EQ(dir.exists("CUST.STR"), c.exit_code == 0);
    EXPECT_EQ(host_files_touched(dir.path(), before, kCustOwn), "");
  }
}

TEST(PosixReadOnly, ADirectoryTheUserMayNotWriteRefusesTheListFile) {
  TempDir dir;
  put_on_host(cdx_world, dir.path());
  ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
  const HostSnapshot before = snapshot_tree(dir.path());
  std::optional<BinaryRequest> request =
      as_ordinary_user(korvide_request(dir.path(), {"CUST"}, "d\n"));
  if (!request)
    GTEST_SKIP()
        << "running as root without /usr/bin/setpriv (util-linux), so not as an ordinary user";
  const BinaryRun run = run_binary(*request);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, asked("Error TERM/2014  Create error: CUST.STR", 5, "Quit, Retry, Default") +
                         kRunEndsTheLine);
  EXPECT_TRUE(same_listing(undisturbed_listing(cdx_world), run.out));
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(host_files_touched(dir.path(), before, kCustOwn), "");
}

// ---- a read-only mount ----

// Runs the program in `dir` mounted read-only in a mount namespace of its
// own; no value when such a mount cannot be made here.
std::optional<BinaryRun> in_read_only_mount(const std::string& dir,
                                            const std::vector<std::string>& args,
                                            const std::string& input) {
  if (!std::filesystem::exists("/usr/bin/unshare")) return std::nullopt;
  BinaryRequest request = korvide_request(dir, {}, input);
  request.program = "/usr/bin/unshare";
  request.args = {"-rm",
                  "/bin/sh",
                  "-c",
                  "mount --bind \"$1\" \"$1\" && mount -o remount,bind,ro \"$1\" || exit 99\n"
                  "cd \"$1\" && shift && exec \"$@\"",
                  "sh",
                  dir,
                  korvide_binary()};
  request.args.insert(request.args.end(), args.begin(), args.end());
  BinaryRun run = run_binary(request);
  if (run.exit_code == 99 || (run.exit_code == 1 && run.err.find("unshare") != std::string::npos)) {
    return std::nullopt;
  }
  return run;
}

TEST(PosixReadOnlyMount, TableOnAReadOnlyMountIsListedElsewhere) {
  TempDir dir;
  TempDir lists;
  put_on_host(memo_world, dir.path());
  const HostSnapshot before = snapshot_tree(dir.path());
  std::optional<BinaryRun> run =
      in_read_only_mount(dir.path(), {"CUST", "/o" + lists.path() + "/CUST.STR"}, "");
  if (!run) GTEST_SKIP() << "no read-only mount can be made here";
  EXPECT_EQ(run->exit_code, 0) << run->err;
  EXPECT_EQ(run->err, "");
  EXPECT_TRUE(same_listing(
      undisturbed_listing(memo_world),
      lists.exists("CUST.STR") ? std::optional(lists.read("CUST.STR")) : std::nullopt));
  EXPECT_EQ(host_files_touched(dir.path(), before, {}), "");
}

TEST(PosixReadOnlyMount, AListFileOnAReadOnlyMountIsWriteProtected) {
  TempDir dir;
  put_on_host(cdx_world, dir.path());
  dir.write("CUST.STR", testing::earlier_listing("an earlier listing"));
  const HostSnapshot before = snapshot_tree(dir.path());
  std::optional<BinaryRun> run = in_read_only_mount(dir.path(), {"CUST"}, "D\n");
  if (!run) GTEST_SKIP() << "no read-only mount can be made here";
  EXPECT_EQ(run->exit_code, 0);
  // The backup could not be made either: the earlier listing stays as it was.
  EXPECT_EQ(run->err, asked("Error TERM/2014  Create error: CUST.STR", 19, "Quit, Retry, Default") +
                          kRunEndsTheLine);
  EXPECT_TRUE(same_listing(undisturbed_listing(cdx_world), run->out));
  EXPECT_EQ(host_files_touched(dir.path(), before, {}), "");
}

// ---- the list file stops growing in the middle of the listing ----

TEST(PosixDiskFull, QuitAtTheFileSizeLimitMakesNoListFile) {
  // A file-size limit of four 512-byte blocks; the program ignores its
  // signal itself, so that the write fails instead.
  TempDir dir;
  put_on_host(cdx_world, dir.path());
  const HostSnapshot before = snapshot_tree(dir.path());
  BinaryRequest request = korvide_request(dir.path(), {}, "R\n");
  request.program = "/bin/sh";
  request.args = {"-c", "ulimit -f 4 && exec \"$0\" CUST", korvide_binary()};
  const BinaryRun run = run_binary(request);
  EXPECT_EQ(run.exit_code, 1);
  const std::string report = asked("Error TERM/0  Print error", 39, "Quit, Retry");
  const std::string err = without_line_numbers(run.err);
  EXPECT_TRUE(err.starts_with(report + report +
                              "\r\nError TERM/0  Print error (DOS Error 39) \r\nCalled from "))
      << err;
  EXPECT_TRUE(err.ends_with("\r\nCalled from LIST_DBF(n)\r\nCalled from MAIN(n)\r\n")) << err;
  const std::string whole = undisturbed_listing(cdx_world);
  ASSERT_GT(whole.size(), 2048u);
  EXPECT_FALSE(dir.exists("CUST.STR"));
  EXPECT_EQ(host_files_touched(dir.path(), before, kCustOwn), "");
  // The next run, with room, lists as ever.
  const BinaryRun again = run_binary(korvide_request(dir.path(), {"CUST"}));
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_TRUE(same_listing(whole, dir.read("CUST.STR")));
}

// The standard printer device refuses the first byte (a full device):
// Retry meets the same refusal, the end of input is Quit.
TEST(PosixDiskFull, APrinterThatTakesNothingIsAPrintError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  put_on_host(cdx_world, dir.path());
  const HostSnapshot before = snapshot_tree(dir.path());
  BinaryRequest request = korvide_request(dir.path(), {}, "r\n");
  request.program = "/bin/sh";
  request.args = {"-c", "exec \"$0\" CUST /o > /dev/full", korvide_binary()};
  const BinaryRun run = run_binary(request);
  EXPECT_EQ(run.exit_code, 1);
  const std::string message = "Error TERM/0  Print error";
  const std::string report = asked(message, 39, "Quit, Retry");
  EXPECT_EQ(without_line_numbers(run.err),
            report + report + quit_trace(message, 39, {"TOP_PAGE", "LIST_DBF", "MAIN"}));
  EXPECT_EQ(host_files_touched(dir.path(), before, {}), "");
}

// ---- a real full disk: a tmpfs with one page free ----

// Runs `korvide CUST` in `dir` with the list file on a tmpfs of 8 KiB in a
// mount namespace of its own, half of it taken by a file "filler": the
// listing's one write takes the first 4,096 bytes and the next finds the
// disk full. With `retry`, the answer to the first question is Retry, given
// once the filler is gone. No value when such a mount cannot be made here.
std::optional<BinaryRun> on_full_tmpfs(const std::string& dir, const std::string& mount_point,
                                       const std::string& scratch, bool retry) {
  if (!std::filesystem::exists("/usr/bin/unshare")) return std::nullopt;
  BinaryRequest request = korvide_request(dir, {}, retry ? "" : "Q\n");
  request.program = "/usr/bin/unshare";
  request.args = {
      "-rm",
      "/bin/sh",
      "-c",
      "mount -t tmpfs -o size=8k tmpfs \"$1\" && head -c 4096 /dev/zero >\"$1/filler\" || exit 99\n"
      "disk=$1 err=$2/err mode=$3; shift 3\n"
      "if [ \"$mode\" = retry ]; then\n"
      "  { until grep -q 'Retry? ' \"$err\" 2>/dev/null; do sleep 0.02; done\n"
      "    rm \"$disk/filler\"; echo R; } | \"$@\" 2>\"$err\"\n"
      "else \"$@\" 2>\"$err\"; fi\n"
      "code=$?; cat \"$err\" >&2; cat \"$disk/CUST.STR\" 2>/dev/null\n"
      "ls -A \"$disk\" | grep -q korvide && echo 'a temporary file was left' >&2; exit $code",
      "sh",
      mount_point,
      scratch,
      retry ? "retry" : "quit",
      korvide_binary(),
      "CUST",
      "/o" + mount_point + "/CUST.STR"};
  BinaryRun run = run_binary(request);
  if (run.exit_code == 99 || (run.exit_code == 1 && run.err.find("unshare") != std::string::npos)) {
    return std::nullopt;
  }
  return run;
}

TEST(PosixFullTmpfs, QuitMakesNoListFileAndRetryFinishesIt) {
  const std::string whole = undisturbed_listing(cdx_world);
  ASSERT_GT(whole.size(), 4096u);
  // The same failure on the in-memory platform: the same question, and the
  // trace of the piece in which byte 4,096 lies.
  ProgramWorld memory;
  cdx_world(memory.files());
  memory.calls().limit_writes("CUST.STR", 4096);
  memory.answers({"Q"});
  ASSERT_EQ(memory.run({"CUST"}), 1);
  for (const bool retry : {false, true}) {
    SCOPED_TRACE(retry ? "retry" : "quit");
    TempDir dir;
    TempDir disk;
    TempDir scratch;
    put_on_host(cdx_world, dir.path());
    const HostSnapshot before = snapshot_tree(dir.path());
    std::optional<BinaryRun> run = on_full_tmpfs(dir.path(), disk.path(), scratch.path(), retry);
    if (!run) GTEST_SKIP() << "no tmpfs can be mounted here";
    const std::string report = asked("Error TERM/0  Print error", 39, "Quit, Retry");
    if (retry) {
      EXPECT_EQ(run->exit_code, 0) << run->err;
      EXPECT_EQ(run->err, report + kRunEndsTheLine);
      EXPECT_TRUE(same_listing(whole, run->out));
    } else {
      EXPECT_EQ(run->exit_code, 1);
      EXPECT_EQ(without_line_numbers(run->err), memory.console_text());
      EXPECT_EQ(run->out, "");  // Quit: no list file is made, no temporary file is left
    }
    EXPECT_EQ(host_files_touched(dir.path(), before, {}), "");
  }
}

// ---- another process changes the table while the run goes on ----

// The list file is a FIFO, so the program's create waits, the table open,
// until this process reads from it: in that wait the table is changed, and
// the listing that then comes through the FIFO counts what is there.
class BlockedRun {
 public:
  BlockedRun(const std::string& dir, const std::vector<std::string>& args)
      : dir_(dir), err_path_(err_dir_.path() + "/err") {
    pid_ = ::fork();
    if (pid_ == 0) {
      if (::chdir(dir.c_str()) != 0) ::_exit(126);
      const int null = ::open("/dev/null", O_RDWR);
      const int err = ::open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(err, 2);
      ::setenv("TZ", "UTC0", 1);
      const std::string program = korvide_binary();
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
  }
  ~BlockedRun() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  // Waits until the program has `name` (in its directory) open and has
  // gone to sleep, which it does only in the create of the FIFO: having the
  // table open, it may still be reading it, and a change then is one the
  // table's checks see.
  bool wait_until_waiting_with(const std::string& name) const {
    const std::string wanted = std::filesystem::canonical(dir_ + "/" + name).string();
    const std::string proc = "/proc/" + std::to_string(pid_);
    for (int i = 0; i < 1000; ++i, ::usleep(10'000)) {
      bool open = false;
      std::error_code error;
      for (const auto& fd : std::filesystem::directory_iterator(proc + "/fd", error)) {
        std::error_code ignored;
        if (std::filesystem::read_symlink(fd.path(), ignored).string() == wanted) open = true;
      }
      if (open && asleep(proc)) return true;
    }
    return false;
  }

  // Reads the listing from the FIFO, then waits for the end of the run.
  std::string read_listing(const std::string& fifo, int& exit_code, std::string& err) {
    std::string listing;
    const int fd = ::open((dir_ + "/" + fifo).c_str(), O_RDONLY);
    char buffer[4096];
    ssize_t n;
    while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0)
      listing.append(buffer, static_cast<std::size_t>(n));
    if (fd >= 0) ::close(fd);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    err = read_host_file(err_path_);
    return listing;
  }

 private:
  // The state in /proc/PID/stat, after the name in parentheses: S is a
  // sleep that waits for an event.
  static bool asleep(const std::string& proc) {
    std::ifstream in(proc + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t end = stat.rfind(')');
    return end != std::string::npos && stat.compare(end + 1, 2, " S") == 0;
  }

  TempDir err_dir_;  // standard error of the run
  std::string dir_;
  std::string err_path_;
  pid_t pid_ = -1;
};

WorldSetup customers_with(std::uint32_t records) {
  return [records](MemoryFileSystem& files) {
    customers().records(records).put(files, "CUST");
    files.put("CUST.CDX", customer_cdx());
  };
}

TEST(PosixConcurrentChange, TheListingCountsTheTableAsItIsWhenListed) {
  if (!std::filesystem::exists("/proc/self/fd")) GTEST_SKIP() << "no /proc to see open files in";
  const std::size_t header = header_length_of(customers());
  const std::size_t record = record_length_of(customers());
  struct Case {
    const char* what;
    std::function<void(const std::string&)> change;
    std::uint32_t counted;
  } cases[] = {
      {"two records appended",
       [&](const std::string& path) {
         std::ofstream(path, std::ios::binary | std::ios::app) << std::string(2 * record, ' ');
       },
       5},
      {"cut into the header",
       [&](const std::string& path) { std::filesystem::resize_file(path, header - 1); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    put_on_host(customers_with(3), dir.path());
    ASSERT_EQ(::mkfifo((dir.path() + "/LIST.TXT").c_str(), 0600), 0);
    BlockedRun run(dir.path(), {"CUST", "/oLIST.TXT"});
    ASSERT_TRUE(run.wait_until_waiting_with("CUST.DBF"));
    const std::string table = dir.path() + "/CUST.DBF";
    c.change(table);
    const timespec times[2] = {{kFileTime, 0}, {kFileTime, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, table.c_str(), times, 0), 0);
    const HostSnapshot before = snapshot_tree(dir.path());
    int exit_code = -1;
    std::string err;
    const std::string listing = run.read_listing("LIST.TXT", exit_code, err);
    EXPECT_EQ(exit_code, 0);
    EXPECT_EQ(err, "");
    EXPECT_TRUE(same_listing(undisturbed_listing(customers_with(c.counted)), listing));
    EXPECT_EQ(host_files_touched(dir.path(), before, {"LIST.TXT"}), "");
  }
}

// ---- answers that never end ----

// Standard input that never brings a line end (a device of zero bytes) is
// no answer: it is taken as input that cannot be read, which is Quit,
// instead of being read for ever.
TEST(PosixEndlessInput, ALineThatNeverEndsIsQuit) {
  TempDir dir;
  put_on_host(cdx_world, dir.path());
  const HostSnapshot before = snapshot_tree(dir.path());
  BinaryRequest request = korvide_request(dir.path(), {});
  request.program = "/bin/sh";
  request.args = {"-c", "exec \"$0\" CUST /oNODIR/OUT.TXT < /dev/zero", korvide_binary()};
  request.timeout_seconds = 20;
  const BinaryRun run = run_binary(request);
  ASSERT_FALSE(run.timed_out);
  const std::string message = "Error TERM/2014  Create error: NODIR/OUT.TXT";
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(without_line_numbers(run.err),
            asked(message, 3, "Quit, Retry, Default") + quit_trace(message, 3, {"MAIN"}));
  EXPECT_EQ(host_files_touched(dir.path(), before, {}), "");
}

// Up to 4096 bytes a line is an answer, read by its first letter; one byte
// more and it is input that cannot be read.
TEST(PosixEndlessInput, AnAnswerMayBe4096BytesLong) {
  const std::string message = "Error TERM/2014  Create error: OUT.TXT";
  for (const std::size_t length : {4096u, 4097u}) {
    SCOPED_TRACE(length);
    TempDir dir;
    put_on_host(cdx_world, dir.path());
    std::filesystem::create_directory(dir.path() + "/OUT.TXT");
    const BinaryRun run = run_binary(korvide_request(dir.path(), {"CUST", "/oOUT.TXT"},
                                                     "D" + std::string(length - 1, 'x') + "\n"));
    if (length == 4096) {
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(run.err, asked(message, 31, "Quit, Retry, Default") + kRunEndsTheLine);
      EXPECT_TRUE(same_listing(undisturbed_listing(cdx_world), run.out));
    } else {
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(without_line_numbers(run.err),
                asked(message, 31, "Quit, Retry, Default") + quit_trace(message, 31, {"MAIN"}));
      EXPECT_EQ(run.out, "");
    }
  }
}

}  // namespace
}  // namespace korvide::testing::reliability

// What only the POSIX file system can show: locks held by a real second
// process, permissions, the host's clock and time zone, names that differ
// only in case side by side, links, relative names, and the one read of
// each folder per run.
#include "platform/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "run/check_list.h"
#include "support/earlier_output.h"
#include "support/file_world.h"
#include "support/lock_holder.h"
#include "support/paths.h"
#include "support/temp_dir.h"

namespace korvide::platform {
namespace {

using testing::TempDir;

void write_host_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

std::string read_all(File& file) {
  std::string out(file.size(), '\0');
  out.resize(file.read_at(0, {reinterpret_cast<std::uint8_t*>(out.data()), out.size()}));
  return out;
}

using ExclusiveHolder = testing::ExclusiveLockHolder;

// Whether another process could take an exclusive lock on the file now.
bool exclusive_lock_free(const std::string& path) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(path.c_str(), O_RDONLY);
    ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(PosixFileSystem, AFileHeldExclusivelyByAnotherProcessIsASharingViolation) {
  TempDir dir;
  write_host_file(dir / "CUST.DBF", "table");
  auto files = make_posix_file_system();
  {
    ExclusiveHolder holder(dir / "CUST.DBF");
    ASSERT_TRUE(holder.holding());
    OpenResult held = files->open_shared(dir / "cust.dbf");
    EXPECT_EQ(held.file, nullptr);
    EXPECT_EQ(held.dos_error, 32);
  }
  OpenResult opened = files->open_shared(dir / "cust.dbf");
  ASSERT_NE(opened.file, nullptr) << opened.dos_error;
  // Our shared lock stands while the file is open, and only so long.
  EXPECT_FALSE(exclusive_lock_free(dir / "CUST.DBF"));
  OpenResult second = files->open_shared(dir / "CUST.DBF");  // shared locks do not collide
  EXPECT_NE(second.file, nullptr);
  opened.file.reset();
  second.file.reset();
  EXPECT_TRUE(exclusive_lock_free(dir / "CUST.DBF"));
}

// What `check` gives when run in a child process, which `prepare` sets up
// first (a lower limit, another user) without touching this one. No value
// when `prepare` fails; "<killed>" when the child does not end by itself
// within five seconds.
std::optional<std::string> in_child(const std::function<bool()>& prepare,
                                    const std::function<std::string()>& check) {
  int out[2];
  if (::pipe(out) != 0) return std::nullopt;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(out[0]);
    if (!prepare()) ::_exit(2);
    ::alarm(5);
    std::string result = check();
    (void)!::write(out[1], result.data(), result.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string result;
  char buffer[256];
  ssize_t n;
  while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) result.append(buffer, n);
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return std::nullopt;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<killed>";
  return result;
}

// Root writes whatever the mode says; an ordinary user is bound by it.
bool become_ordinary_user() {
  if (::geteuid() != 0) return true;
  return ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

TEST(PosixFileSystem, AReadOnlyFileOpensForReadingOnly) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);  // reachable by the ordinary user below
  write_host_file(dir / "CUST.DBF", "table");
  ASSERT_EQ(::chmod((dir / "CUST.DBF").c_str(), 0444), 0);
  std::optional<std::string> seen = in_child(become_ordinary_user, [&] {
    auto files = make_posix_file_system();
    OpenResult opened = files->open_shared(dir / "cust.dbf");
    if (!opened.file) return "open error " + std::to_string(opened.dos_error);
    WriteResult written = opened.file->write(std::string_view("X"));
    return read_all(*opened.file) + " write " + std::to_string(written.taken) + "/" +
           std::to_string(written.dos_error) + " create " +
           std::to_string(files->create(dir / "CUST.DBF").dos_error);
  });
  if (!seen)
    GTEST_SKIP() << "running as root and unable to become uid 65534, whom read-only modes bind";
  EXPECT_EQ(*seen, "table write 0/5 create 5");
  EXPECT_EQ(testing::read_host_file(dir / "CUST.DBF"), "table");
}

TEST(PosixFileSystem, AReadOnlyFifoDoesNotStallTheOpen) {
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  ASSERT_EQ(::mkfifo((dir / "PIPE.DBF").c_str(), 0444), 0);
  std::optional<std::string> seen = in_child(become_ordinary_user, [&] {
    OpenResult opened = make_posix_file_system()->open_shared(dir / "pipe.dbf");
    return opened.file ? "[" + read_all(*opened.file) + "]" : std::to_string(opened.dos_error);
  });
  if (!seen)
    GTEST_SKIP() << "running as root and unable to become uid 65534, whom read-only modes bind";
  EXPECT_EQ(*seen, "[]");
}

TEST(PosixFileSystem, AWriteCutShortIsDiskFull) {
  TempDir dir;
  auto limit_file_size = [] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{10, 10};
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  };
  std::optional<std::string> seen = in_child(limit_file_size, [&] {
    OpenResult created = make_posix_file_system()->create(dir / "LIST.STR");
    if (!created.file) return "create error " + std::to_string(created.dos_error);
    WriteResult first = created.file->write(std::string_view("0123456789abcdef"));
    WriteResult second = created.file->write(std::string_view("ghij"));
    return std::to_string(first.taken) + "/" + std::to_string(first.dos_error) + " " +
           std::to_string(second.taken) + "/" + std::to_string(second.dos_error);
  });
  ASSERT_TRUE(seen.has_value());
  EXPECT_EQ(*seen, "10/39 0/39");  // the next write meets EFBIG, a full disk too
  EXPECT_EQ(testing::read_host_file(dir / "LIST.STR"), "0123456789");
}

// Sets TZ for the life of the object.
class TimeZone {
 public:
  explicit TimeZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (saved_)
      ::setenv("TZ", saved_->c_str(), 1);
    else
      ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST(PosixFileSystem, EntryStampsAreTheModificationTimeInLocalTime) {
  TempDir dir;
  write_host_file(dir / "CUST.DBF", "12345");
  std::tm utc{};
  utc.tm_year = 1996 - 1900;
  utc.tm_mon = 2;
  utc.tm_mday = 15;
  utc.tm_hour = 2;
  utc.tm_min = 7;
  utc.tm_sec = 9;
  timespec times[2] = {{::timegm(&utc), 0}, {::timegm(&utc), 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "CUST.DBF").c_str(), times, 0), 0);
  auto files = make_posix_file_system();
  struct Case {
    const char* zone;
    Date date;
    const char* time;
  };
  const Case cases[] = {
      {"UTC", {1996, 3, 15}, "02:07:08"},
      {"EST5", {1996, 3, 14}, "21:07:08"},  // five hours back, over midnight
      {"JST-9", {1996, 3, 15}, "11:07:08"},
  };
  for (const Case& c : cases) {
    TimeZone zone(c.zone);
    std::vector<DirEntry> entries = files->find(dir / "*.DBF");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].date, c.date) << c.zone;
    EXPECT_EQ(entries[0].time, c.time) << c.zone;
    EXPECT_EQ(entries[0].size, 5u);
  }
}

TEST(PosixFileSystem, OfNamesThatDifferOnlyInCaseTheFirstInByteOrderIsUsed) {
  TempDir dir;
  std::filesystem::create_directories(dir / "data");
  std::filesystem::create_directories(dir / "DATA");
  write_host_file(dir / "data/CUST.DBF", "lower directory");
  // readdir hands these out in no set order; only one of them may be used.
  write_host_file(dir / "DATA/cust.dbf", "last in byte order");
  write_host_file(dir / "DATA/Cust.Dbf", "third");
  write_host_file(dir / "DATA/cUST.DBF", "fourth of five");
  write_host_file(dir / "DATA/CUST.dbf", "second of five");
  write_host_file(dir / "DATA/CUST.DBF", "first in byte order");
  auto files = make_posix_file_system();
  OpenResult opened = files->open_shared(dir / "Data/Cust.Dbf");
  ASSERT_NE(opened.file, nullptr);
  EXPECT_EQ(read_all(*opened.file), "first in byte order");
  std::vector<DirEntry> entries = files->find(dir / "data/*.*");
  ASSERT_EQ(entries.size(), 1u);  // one name, the one that opens
  EXPECT_EQ(entries[0].name, "CUST.DBF");
  EXPECT_EQ(entries[0].size, 19u);
  EXPECT_EQ(posix::resolve(dir / "data/cust.dbf").path, dir / "DATA/CUST.DBF");
  EXPECT_EQ(files->rename(dir / "DATA/CUST.DBF", dir / "data/Cust.dbf"), 80);
}

TEST(PosixFileSystem, RelativeNamesStartAtTheCurrentDirectory) {
  TempDir dir;
  std::filesystem::create_directories(dir / "Sub");
  write_host_file(dir / "Sub/Cust.Dbf", "table");
  std::filesystem::path saved = std::filesystem::current_path();
  std::filesystem::current_path(dir / "Sub");
  auto files = make_posix_file_system();
  OpenResult opened = files->open_shared("CUST.DBF");
  std::vector<DirEntry> here = files->find("*.DBF");
  std::vector<DirEntry> above = files->find("..\\SUB\\cust.*");
  OpenResult created = files->create(".\\NEW.STR");
  std::filesystem::current_path(saved);
  ASSERT_NE(opened.file, nullptr);
  EXPECT_EQ(read_all(*opened.file), "table");
  ASSERT_EQ(here.size(), 1u);
  EXPECT_EQ(here[0].name, "CUST.DBF");
  EXPECT_EQ(above.size(), 1u);
  EXPECT_NE(created.file, nullptr);
  EXPECT_TRUE(std::filesystem::exists(dir / "Sub/NEW.STR"));
}

TEST(PosixFileSystem, LinksAreFollowedAndOnlyRegularFilesListed) {
  TempDir dir;
  write_host_file(dir / "CUST.DBF", "table");
  std::filesystem::create_directories(dir / "SUBDIR");
  std::filesystem::create_symlink(dir / "CUST.DBF", dir / "LINK.DBF");
  std::filesystem::create_symlink(dir / "GONE.DBF", dir / "DANGLING.DBF");
  std::filesystem::create_directory_symlink(dir / "SUBDIR", dir / "DIRLINK.DBF");
  ASSERT_EQ(::mkfifo((dir / "PIPE.DBF").c_str(), 0644), 0);
  std::vector<std::string> names;
  for (const DirEntry& entry : make_posix_file_system()->find(dir / "*.DBF")) {
    names.push_back(entry.name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"CUST.DBF", "LINK.DBF"}));
}

TEST(PosixFileSystem, RenameByLinkNeverReplaces) {
  TempDir dir;
  write_host_file(dir / "A.STR", "new");
  write_host_file(dir / "A.BAK", "old");
  EXPECT_EQ(posix::rename_by_link(dir / "A.STR", dir / "A.BAK"), 80);
  EXPECT_EQ(testing::read_host_file(dir / "A.BAK"), "old");
  EXPECT_EQ(testing::read_host_file(dir / "A.STR"), "new");
  EXPECT_EQ(posix::rename_by_link(dir / "A.STR", dir / "B.BAK"), 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "A.STR"));
  EXPECT_EQ(testing::read_host_file(dir / "B.BAK"), "new");
  EXPECT_EQ(posix::rename_by_link(dir / "A.STR", dir / "C.BAK"), 2);
}

TEST(PosixFileSystem, CreateGivesEveryoneReadAndWriteBeforeTheUmask) {
  TempDir dir;
  mode_t saved = ::umask(0);
  OpenResult created = make_posix_file_system()->create(dir / "LIST.STR");
  ::umask(saved);
  ASSERT_NE(created.file, nullptr);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "LIST.STR").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u);
}

TEST(PosixFileSystem, AWriteToAFullDeviceIsDiskFull) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  OpenResult created = make_posix_file_system()->create("/dev/full");
  ASSERT_NE(created.file, nullptr) << created.dos_error;
  WriteResult written = created.file->write(std::string_view("page"));
  EXPECT_EQ(written.taken, 0u);
  EXPECT_EQ(written.dos_error, 39);
}

TEST(PosixFileSystem, EntrySizesAreCutTo32BitsButFileSizesAreNot) {
  TempDir dir;
  write_host_file(dir / "BIG.DBF", "");
  const std::uint64_t size = (std::uint64_t{1} << 32) + 5;
  ASSERT_EQ(::truncate((dir / "BIG.DBF").c_str(), static_cast<off_t>(size)), 0);
  auto files = make_posix_file_system();
  std::vector<DirEntry> entries = files->find(dir / "BIG.DBF");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].size, 5u);
  OpenResult opened = files->open_shared(dir / "BIG.DBF");
  ASSERT_NE(opened.file, nullptr);
  EXPECT_EQ(opened.file->size(), size);
}

// The first length asked is what the open learnt; every later one is asked
// of the system, so that what another program appends is seen.
TEST(PosixFileSystem, ALengthAfterTheFirstIsAskedAfresh) {
  TempDir dir;
  write_host_file(dir / "GROW.DBF", "12345");
  auto files = make_posix_file_system();
  OpenResult opened = files->open_shared(dir / "GROW.DBF");
  ASSERT_NE(opened.file, nullptr);
  EXPECT_EQ(opened.file->size(), 5u);
  std::ofstream(dir / "GROW.DBF", std::ios::binary | std::ios::app) << "678";
  EXPECT_EQ(opened.file->size(), 8u);
  EXPECT_EQ(opened.file->size(), 8u);
}

// ---- one folder read per run ----
// The POSIX file system reads each folder at most once per run and keeps its
// copy true through the run's own creates, renames and erases: whatever it
// answers must be what a file system that reads the folder afresh answers.

void put_host(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  write_host_file(path, bytes);
}

// What a file system says about a name: the entries a search finds (name
// and size) and the bytes an open reaches.
// Asked first, so that a fresh file system answers it before it has read
// the folder for the search.
std::string answer(FileSystem& files, const std::string& spec) {
  std::string out = files.exists(spec) ? "exists [" : "[";
  std::vector<std::string> found;
  std::vector<std::string> names;
  for (const DirEntry& e : files.find(spec)) {
    found.push_back(e.name + ":" + std::to_string(e.size));
    names.push_back(e.name);
  }
  std::sort(found.begin(), found.end());
  for (const std::string& f : found) out += f + " ";
  out += "] ";
  // The search by names only finds the same files.
  std::vector<std::string> by_name = files.find_names(spec);
  std::sort(names.begin(), names.end());
  std::sort(by_name.begin(), by_name.end());
  EXPECT_EQ(by_name, names) << spec;
  if (spec.find_first_of("*?") == std::string::npos) {
    OpenResult opened = files.open_shared(spec);
    out += opened.file ? "opens \"" + read_all(*opened.file) + "\""
                       : "error " + std::to_string(opened.dos_error);
  }
  return out;
}

// The real names on disk, sorted, so that a test sees which spelling an
// erase or rename reached.
std::string on_disk(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string& n : names) out += n + " ";
  return out;
}

const std::vector<std::string> kAsked = {
    "*.*",        "*",          "CUST.*",   "cust.dbf",   "Cust.Dbf", "CUST.STR",
    "cust.str",   "CUST.Bak",   "cust.BAK", "CUST.TXT",   "NEW.TXT",  "new.txt",
    "Data/t.dbf", "DATA/*.DBF", "data/T.*", ".hidden",    "missing",  "sub/missing",
    "sub",        "Link.txt",   "dead.txt", "FOLDER.LNK",
};

TEST(FolderCopy, EveryAnswerIsWhatAFreshReadGivesAndEachFolderIsReadOnce) {
  TempDir dir;
  put_host(dir / "CUST.DBF", "table");
  put_host(dir / "cust.dbf", "lower table");  // never reached: CUST.DBF is first
  put_host(dir / "cust.cdx", "index");
  put_host(dir / "Cust.Str", "old listing");
  put_host(dir / "CUST.TXT", "text");
  put_host(dir / ".hidden", "hidden");
  put_host(dir / "data/T.DBF", "data table");
  put_host(dir / "data/t.dbf", "lower data table");
  std::filesystem::create_directories(dir / "sub");
  std::filesystem::create_symlink("CUST.TXT", dir / "link.txt");
  std::filesystem::create_symlink("nothing", dir / "DEAD.TXT");
  std::filesystem::create_symlink("sub", dir / "folder.lnk");

  auto files = make_posix_file_system();
  // The folders above the temporary one are read at most once too; count
  // from the first search onwards.
  files->find(dir / "*.*");
  const std::size_t reads = posix::folder_reads(*files);
  ASSERT_GE(reads, 1u);

  // The run's own changes, each followed by every question asked of both.
  struct Step {
    const char* what;
    std::function<int(FileSystem&)> change;
  } steps[] = {
      {"nothing changed", [](FileSystem&) { return 0; }},
      {"create a new name",
       [&](FileSystem& f) {
         OpenResult made = f.create(dir / "new.txt");
         if (!made.file) return made.dos_error;
         made.file->write(std::string_view("fresh"));
         return 0;
       }},
      {"create over another spelling",
       [&](FileSystem& f) {
         OpenResult made = f.create(dir / "CUST.STR");
         if (!made.file) return made.dos_error;
         made.file->write(std::string_view("new listing"));
         return 0;
       }},
      {"rename to a free name",
       [&](FileSystem& f) { return f.rename(dir / "cust.str", dir / "CUST.Bak"); }},
      {"rename onto a taken name, refused",
       [&](FileSystem& f) { return f.rename(dir / "cust.txt", dir / "cust.bak") == 80 ? 0 : -1; }},
      {"erase the first of two spellings",
       [&](FileSystem& f) { return f.erase(dir / "Cust.dbf"); }},
      {"erase the last spelling", [&](FileSystem& f) { return f.erase(dir / "CUST.dbf"); }},
      {"erase what is not there",
       [&](FileSystem& f) { return f.erase(dir / "CUST.DBF") == 2 ? 0 : -1; }},
      {"erase in the subfolder", [&](FileSystem& f) { return f.erase(dir / "DATA/T.DBF"); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    ASSERT_EQ(step.change(*files), 0);
    for (const std::string& asked : kAsked) {
      auto fresh = make_posix_file_system();
      // Where the copy says no name can be there, none is.
      if (!files->may_exist(dir / asked)) {
        EXPECT_FALSE(fresh->look_at(dir / asked).present) << asked;
      }
      EXPECT_EQ(answer(*files, dir / asked), answer(*fresh, dir / asked)) << asked;
    }
  }
  // The folder itself, "data" and "sub": nothing was read twice.
  EXPECT_EQ(posix::folder_reads(*files), reads + 2) << on_disk(dir.path());
  EXPECT_EQ(on_disk(dir.path()),
            ".hidden CUST.Bak CUST.TXT DEAD.TXT cust.cdx data folder.lnk link.txt new.txt sub ");
}

// Names found by their upper-case spelling need no folder read at all: the
// upper-case spelling is the first in byte order of its case variants.
TEST(FolderCopy, UpperCaseSpellingsAreFoundWithoutReadingTheFolder) {
  TempDir dir;
  put_host(dir / "UP/CUST.DBF", "table");
  put_host(dir / "UP/CUST.CDX", "index");
  put_host(dir / "UP/cust.cdx", "lower index");
  auto files = make_posix_file_system();
  files->find(dir / "*.*");
  const std::size_t reads = posix::folder_reads(*files);
  EXPECT_EQ(answer(*files, dir / "up/cust.dbf"), "exists [CUST.DBF:5 ] opens \"table\"");
  EXPECT_EQ(answer(*files, dir / "Up/Cust.Cdx"), "exists [CUST.CDX:5 ] opens \"index\"");
  EXPECT_EQ(posix::folder_reads(*files), reads);
  // A name with no upper-case file needs the folder's copy, once.
  EXPECT_EQ(answer(*files, dir / "UP/cust.fpt"), "[] error 2");
  EXPECT_EQ(answer(*files, dir / "UP/CUST.*"), "exists [CUST.CDX:5 CUST.DBF:5 ] ");
  EXPECT_EQ(posix::folder_reads(*files), reads + 1);
}

// The backup of a list file erases and renames in the folder the run has
// just read: what the run asks afterwards must see the result, in every
// spelling the earlier files may have.
TEST(FolderCopy, TheCopyStaysTrueAcrossTheBackupsEraseAndRename) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string after;  // the names on disk once the new list file exists
  } cases[] = {
      {"first listing", {{"CUST.DBF", "t"}}, "CUST.DBF CUST.STR "},
      {"an earlier listing",
       {{"CUST.DBF", "t"}, {"CUST.STR", "old"}},
       "CUST.Bak CUST.DBF CUST.STR "},
      {"an earlier listing and backup",
       {{"CUST.DBF", "t"}, {"CUST.STR", "old"}, {"CUST.Bak", testing::earlier_listing(" older")}},
       "CUST.Bak CUST.DBF CUST.STR "},
      {"lower-case listing and backup",
       {{"CUST.DBF", "t"}, {"cust.str", "old"}, {"cust.bak", testing::earlier_listing(" older")}},
       "CUST.Bak CUST.DBF CUST.STR "},
      {"two spellings of the backup, both earlier listings: both give way",
       {{"CUST.DBF", "t"},
        {"cust.str", "old"},
        {"CUST.BAK", testing::earlier_listing(" older")},
        {"cust.bak", testing::earlier_listing(" oldest")}},
       "CUST.Bak CUST.DBF CUST.STR "},
      {"two spellings of the backup, the second no listing: it stays, the listing is replaced",
       {{"CUST.DBF", "t"},
        {"cust.str", testing::earlier_listing(" old")},
        {"CUST.BAK", testing::earlier_listing(" older")},
        {"cust.bak", "mine"}},
       "CUST.DBF cust.bak cust.str "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [name, bytes] : c.files) put_host(dir / name, bytes);
    auto files = make_posix_file_system();
    files->find(dir / "*.*");
    const std::size_t reads = posix::folder_reads(*files);

    std::string temporary;
    OpenResult made = files->create_temporary(dir / "CUST.STR", temporary);
    ASSERT_NE(made.file, nullptr);
    made.file->write(std::string_view("new"));
    run::CHECK_LIST(*files, dir / "CUST.STR", true);
    ASSERT_EQ(files->replace(temporary, dir / "CUST.STR"), 0);

    EXPECT_EQ(on_disk(dir.path()), c.after);
    for (const char* asked : {"*.*", "CUST.STR", "CUST.Bak", "cust.str", "CUST.*"}) {
      auto fresh = make_posix_file_system();
      EXPECT_EQ(answer(*files, dir / asked), answer(*fresh, dir / asked)) << asked;
    }
    EXPECT_EQ(posix::folder_reads(*files), reads);
  }
}

// Two spellings of one folder have two copies; a change through one of
// them shows in the other.
TEST(FolderCopy, TwoSpellingsOfOneFolderAreKeptTrueTogether) {
  TempDir dir;
  put_host(dir / "data/CUST.STR", "old");
  auto files = make_posix_file_system();
  EXPECT_EQ(answer(*files, dir / "data/*.*"), "exists [CUST.STR:3 ] ");
  EXPECT_EQ(answer(*files, dir / "data/../data/*.*"), "exists [CUST.STR:3 ] ");
  ASSERT_EQ(files->rename(dir / "data/../data/cust.str", dir / "data/../data/CUST.Bak"), 0);
  ASSERT_NE(files->create(dir / "data/x.txt").file, nullptr);
  EXPECT_EQ(answer(*files, dir / "data/*.*"), "exists [CUST.BAK:3 X.TXT:0 ] ");
  EXPECT_EQ(answer(*files, dir / "data/../data/*.*"), "exists [CUST.BAK:3 X.TXT:0 ] ");
  EXPECT_EQ(answer(*files, dir / "data/../DATA/cust.bak"), "exists [CUST.BAK:3 ] opens \"old\"");
}

}  // namespace
}  // namespace korvide::platform

namespace korvide::platform {
namespace {

std::string host_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Links are names: looked at as what they are, replaced as names, and never
// the way into a file that is written.
TEST(PosixLinks, ALinkIsANameThatReplaceMovesWithoutTouchingItsTarget) {
  TempDir dir;
  const std::string target = dir / "target.txt";
  write_host_file(target, "the user's file");
  ASSERT_EQ(::symlink(target.c_str(), (dir / "OUT.TXT").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "gone").c_str(), (dir / "DANGLING.TXT").c_str()), 0);
  std::unique_ptr<FileSystem> files = make_posix_file_system();

  const NameFacts link = files->look_at(dir / "out.txt");
  EXPECT_TRUE(link.present && link.link);
  EXPECT_EQ(link.kind, NameFacts::Kind::Regular);
  EXPECT_EQ(link.id, files->look_at(target).id);
  EXPECT_NE(link.own_id, link.id);
  const NameFacts dangling = files->look_at(dir / "dangling.txt");
  EXPECT_TRUE(dangling.present && dangling.link);
  EXPECT_EQ(dangling.kind, NameFacts::Kind::Nothing);

  // A temporary file beside a dangling link is made, the link not followed.
  std::string made;
  OpenResult temporary = files->create_temporary(dir / "dangling.txt", made);
  ASSERT_TRUE(temporary.file);
  EXPECT_FALSE(std::filesystem::exists(dir / "gone"));
  temporary.file->write(std::string_view("listing"));
  EXPECT_EQ(files->replace(made, dir / "out.txt"), 0);
  EXPECT_EQ(host_bytes(target), "the user's file");
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "OUT.TXT"));
  EXPECT_EQ(host_bytes(dir / "OUT.TXT"), "listing");
  // Erasing a link removes the link alone.
  EXPECT_EQ(files->erase(dir / "dangling.txt"), 0);
  EXPECT_FALSE(std::filesystem::is_symlink(dir / "DANGLING.TXT"));
}

// The mode is the ordinary one for a new file: 0666 less the umask.
TEST(PosixLinks, ATemporaryFileHasTheModeOfAnyNewFile) {
  TempDir dir;
  std::unique_ptr<FileSystem> files = make_posix_file_system();
  const mode_t old = ::umask(027);
  std::string made;
  OpenResult temporary = files->create_temporary(dir / "L.TXT", made);
  ::umask(old);
  ASSERT_TRUE(temporary.file);
  struct stat st {};
  ASSERT_EQ(::stat(made.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(files->erase(made), 0);
  EXPECT_FALSE(std::filesystem::exists(made));
}

// Standard output and other descriptors named as files are the descriptors
// themselves, at their own position.
TEST(PosixLinks, ADescriptorNamedAsAFileIsWrittenWhereItStands) {
  TempDir dir;
  const std::string path = dir / "fd.txt";
  write_host_file(path, "kept ");
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  std::unique_ptr<FileSystem> files = make_posix_file_system();
  OpenResult opened = files->open_device("/dev/fd/" + std::to_string(fd));
  ASSERT_TRUE(opened.file);
  opened.file->write(std::string_view("added"));
  ::close(fd);
  EXPECT_EQ(host_bytes(path), "kept added");
}

}  // namespace
}  // namespace korvide::platform

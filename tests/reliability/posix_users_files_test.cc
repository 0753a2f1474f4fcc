// Nothing of the user's is written, tried the way an attacker or an unlucky
// script would on the real system: the built program started with standard
// streams closed, with links to the table, memo and index as its list file,
// and watched by strace for how it opens its inputs. Every table, memo,
// index and unrelated file keeps its bytes, mode and modification time.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "reliability/fixtures.h"
#include "reliability/host_fixtures.h"
#include "support/paths.h"
#include "support/run_binary.h"
#include "support/users_files.h"

namespace korvide::testing::reliability {
namespace {

// The program under /bin/sh, so that the shell's redirections close
// descriptors before the program starts; "$0" is the program.
BinaryRun run_in_shell(const std::string& dir, const std::string& script,
                       const std::string& input = "") {
  BinaryRequest request = korvide_request(dir, {}, input);
  request.program = "/bin/sh";
  request.args = {"-c", script, korvide_binary()};
  return run_binary(request);
}

// ---- standard streams closed at start ----

struct ClosedStreams {
  const char* what;
  std::string script;
  int exit_code;
  std::string out;  // standard output as the caller sees it
  std::string err;  // standard error; "" also when it was closed
  OwnFiles own;
  bool listing_in_file = false;  // CUST.STR holds the listing
};

TEST(PosixClosedStreams, NoInputTakesTheNumberOfAClosedStream) {
  const std::string listing = undisturbed_listing(memo_world);
  const std::string print_error = "Error TERM/0  Print error";
  const std::string create_error = "Error TERM/2014  Create error: nodir/X.TXT";
  const ClosedStreams cases[] = {
      {"output closed, the listing sent to it",
       "exec \"$0\" CUST /o >&-",
       1,
       "",
       asked(print_error, 6, "Quit, Retry") +
           quit_trace(print_error, 6, {"TOP_PAGE", "LIST_DBF", "MAIN"}),
       {}},
      {"error closed, the list file cannot be made",
       "exec \"$0\" CUST /onodir/X.TXT 2>&- </dev/null",
       1,
       "",
       "",
       {}},
      {"input closed at the question: Quit",
       "exec \"$0\" CUST /onodir/X.TXT <&-",
       1,
       "",
       asked(create_error, 3, "Quit, Retry, Default") + quit_trace(create_error, 3, {"MAIN"}),
       {}},
      {"all three closed, the listing in its file",
       "exec \"$0\" CUST <&- >&- 2>&-",
       0,
       "",
       "",
       {"CUST.STR"},
       true},
      {"error closed, the listing on standard output",
       "exec \"$0\" CUST /o 2>&-",
       0,
       listing,
       "",
       {}},
  };
  for (const ClosedStreams& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    put_on_host(memo_world, dir.path());
    const HostSnapshot before = snapshot_tree(dir.path());
    const BinaryRun run = run_in_shell(dir.path(), c.script);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(without_line_numbers(run.err), c.err);
    EXPECT_EQ(host_files_touched(dir.path(), before, c.own), "");
    if (c.listing_in_file) {
      EXPECT_TRUE(same_listing(listing, dir.read("CUST.STR")));
    }
  }
}

// ---- a list file that is a table, memo or index by another name ----

struct Linked {
  const char* world_name;
  WorldSetup world;
  std::vector<std::string> inputs;
};

const Linked kLinkedWorlds[] = {
    {"CDX driver", memo_world, {"CUST.DBF", "CUST.FPT", "CUST.CDX"}},
    {"NTX driver", ntx_memo_world, {"CUST.DBF", "CUST.DBT", "CUST.NTX"}},
};

enum class LinkKind { Symbolic, Hard };

void make_link(const std::string& dir, const std::string& input, const std::string& name,
               LinkKind kind) {
  const std::string path = dir + "/" + name;
  const int made = kind == LinkKind::Symbolic ? ::symlink(input.c_str(), path.c_str())
                                              : ::link((dir + "/" + input).c_str(), path.c_str());
  ASSERT_EQ(made, 0) << path;
}

// The list file reaches an input: its backup cannot be made (the name is its
// own backup name, or a directory stands under the backup name), so the
// create comes to the file itself, which is an open input: refused as
// access denied, and Default lists to standard output.
TEST(PosixLinkedListFile, ALinkToAnInputIsRefusedAndNothingIsEmptied) {
  struct Form {
    const char* what;
    LinkKind kind;
    std::string list_file;
    std::vector<std::string> words;
    bool backup_directory;
  };
  const Form forms[] = {
      {"symbolic link as its own backup name",
       LinkKind::Symbolic,
       "LINK.BAK",
       {"CUST", "/oLINK.BAK"},
       false},
      {"hard link as the default list file, a directory in the backup's place",
       LinkKind::Hard,
       "CUST.STR",
       {"CUST"},
       true},
      {"symbolic link as the default list file, a directory in the backup's place",
       LinkKind::Symbolic,
       "CUST.STR",
       {"CUST"},
       true},
  };
  for (const Linked& world : kLinkedWorlds) {
    const std::string listing = undisturbed_listing(world.world);
    for (const std::string& input : world.inputs) {
      for (const Form& form : forms) {
        SCOPED_TRACE(std::string(world.world_name) + ", " + input + ": " + form.what);
        TempDir dir;
        put_on_host(world.world, dir.path());
        make_link(dir.path(), input, form.list_file, form.kind);
        if (form.backup_directory) std::filesystem::create_directory(dir.path() + "/CUST.Bak");
        const HostSnapshot before = snapshot_tree(dir.path());
        const BinaryRun run = run_binary(korvide_request(dir.path(), form.words, "D\n"));
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, asked("Error TERM/2014  Create error: " + form.list_file, 5,
                                 "Quit, Retry, Default") +
                               kRunEndsTheLine);
        EXPECT_TRUE(same_listing(listing, run.out));
        EXPECT_EQ(host_files_touched(dir.path(), before, {}), "");
      }
    }
  }
}

// Where the backup can be made, the link itself is what is renamed: the
// input keeps its bytes and the new listing gets a file of its own.
TEST(PosixLinkedListFile, ALinkThatCanBeBackedUpIsRenamedAndTheInputKept) {
  for (const Linked& world : kLinkedWorlds) {
    const std::string listing = undisturbed_listing(world.world);
    for (const std::string& input : world.inputs) {
      for (LinkKind kind : {LinkKind::Symbolic, LinkKind::Hard}) {
        SCOPED_TRACE(std::string(world.world_name) + ", " + input +
                     (kind == LinkKind::Hard ? " hard" : " symbolic"));
        TempDir dir;
        put_on_host(world.world, dir.path());
        const std::string bytes = dir.read(input);
        make_link(dir.path(), input, "CUST.STR", kind);
        const HostSnapshot before = snapshot_tree(dir.path());
        const BinaryRun run = run_binary(korvide_request(dir.path(), {"CUST"}));
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(host_files_touched(dir.path(), before, kCustOwn), "");
        EXPECT_EQ(dir.read("CUST.Bak"), bytes);  // the link, under its backup name
        EXPECT_TRUE(same_listing(listing, dir.read("CUST.STR")));
      }
    }
  }
}

// ---- a list file that is an input of another table of the run ----

// The list file of a run over many tables is made when the first listing is
// due, before the later tables are opened; it is refused like an open input
// when it reaches a later table, its memo, its structural index or an index
// file its search finds, and the table keeps every byte.
TEST(PosixLinkedListFile, ALinkToALaterTableIsRefusedAndNothingIsEmptied) {
  const Linked worlds[] = {
      {"CDX driver", memo_world, {"CUST.DBF", "CUST.FPT", "CUST.CDX"}},
      {"NTX driver, a memo that begins as a listing",
       listing_like_memo_world,
       {"CUST.DBF", "CUST.DBT", "CUST.NTX"}},
  };
  const std::vector<std::string> words = {"FIRST", "later/CUST", "/oOUT.TXT"};
  for (const Linked& world : worlds) {
    // The later table lies in a folder of its own, so its files are found by
    // its index search alone; the first table is one without a memo or index.
    const WorldSetup setup = [&](MemoryFileSystem& files) {
      customers().put(files, "FIRST");
      MemoryFileSystem later;
      world.world(later);
      for (const std::string& path : later.paths()) {
        files.put("later/" + path, *later.contents(path));
      }
    };
    const std::string listing = undisturbed_listing(setup, words, "OUT.TXT");
    for (const std::string& input : world.inputs) {
      for (LinkKind kind : {LinkKind::Symbolic, LinkKind::Hard}) {
        SCOPED_TRACE(std::string(world.world_name) + ", " + input +
                     (kind == LinkKind::Hard ? " hard" : " symbolic"));
        TempDir dir;
        put_on_host(setup, dir.path());
        make_link(dir.path(), "later/" + input, "OUT.TXT", kind);
        std::filesystem::create_directory(dir.path() + "/OUT.Bak");  // no backup can be made
        const HostSnapshot before = snapshot_tree(dir.path());
        const BinaryRun run = run_binary(korvide_request(dir.path(), words, "D\n"));
        EXPECT_EQ(run.exit_code, 0);
        EXPECT_EQ(run.err,
                  asked("Error TERM/2014  Create error: OUT.TXT", 5, "Quit, Retry, Default") +
                      kRunEndsTheLine);
        EXPECT_TRUE(same_listing(listing, run.out));
        EXPECT_EQ(host_files_touched(dir.path(), before, {}), "");
      }
    }
  }
}

// ---- what stands under the backup name ----

// A first run's listing is the earlier listing; what else is in the folder
// decides what the second run may erase, and it is told in a notice when
// the earlier listing is replaced without a backup.
TEST(PosixBackup, OnlyEarlierListingsGiveWay) {
  const WorldSetup world = [](MemoryFileSystem& files) {
    customers().put(files, "CUSTOMER");
    files.put("CUSTOMER.CDX", customer_cdx());
  };
  const std::string listing = undisturbed_listing(world, {"CUSTOMER"}, "CUSTOMER.STR");
  const std::string dbf = customers().bytes();
  const std::string kept_note =
      "\r\nNOTE: customer.STR is replaced without a backup: customer.Bak is not an earlier "
      "listing and is kept" +
      kRunEndsTheLine;
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // beside CUSTOMER.DBF/.CDX
    std::vector<std::string> words;
    std::string err;
    OwnFiles own;
    std::vector<std::string> after;  // the names in the folder afterwards
    std::string listed;              // the file that holds the listing
  };
  const Case cases[] = {
      {"a table's backup under the backup name",
       {{"customer.str", listing}, {"customer.Bak", dbf}},
       {"customer"},
       kept_note,
       {"customer.str"},
       {"CUSTOMER.CDX", "CUSTOMER.DBF", "customer.Bak", "customer.str"},
       "customer.str"},
      {"a user's text under the backup name",
       {{"customer.str", listing}, {"customer.Bak", "my own notes\n"}},
       {"customer"},
       kept_note,
       {"customer.str"},
       {"CUSTOMER.CDX", "CUSTOMER.DBF", "customer.Bak", "customer.str"},
       "customer.str"},
      {"two spellings of the backup, both earlier listings",
       {{"customer.str", listing}, {"CUSTOMER.BAK", listing}, {"customer.bak", ""}},
       {"customer"},
       "",
       {"customer.str", "customer.Bak"},
       {"CUSTOMER.CDX", "CUSTOMER.DBF", "customer.Bak", "customer.STR"},
       "customer.STR"},
      {"two spellings of the backup, the second a user's text",
       {{"customer.str", listing}, {"CUSTOMER.BAK", listing}, {"customer.bak", "mine"}},
       {"customer"},
       "\r\nNOTE: customer.STR is replaced without a backup: customer.Bak is not an earlier "
       "listing and is kept" +
           kRunEndsTheLine,
       {"customer.str", "CUSTOMER.BAK"},
       {"CUSTOMER.CDX", "CUSTOMER.DBF", "customer.bak", "customer.str"},
       "customer.str"},
      {"a user's text as the list file and under its backup name: Quit",
       {{"NOTES.TXT", "mine"}, {"NOTES.Bak", "mine too"}},
       {"CUSTOMER", "/oNOTES.TXT"},
       asked("Error TERM/2014  Create error: NOTES.TXT", 80, "Quit, Retry, Default") +
           quit_trace("Error TERM/2014  Create error: NOTES.TXT", 80, {"MAIN"}),
       {},
       {"CUSTOMER.CDX", "CUSTOMER.DBF", "NOTES.Bak", "NOTES.TXT"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    put_on_host(world, dir.path());
    for (const auto& [name, bytes] : c.files) dir.write(name, bytes);
    const HostSnapshot before = snapshot_tree(dir.path());
    const BinaryRun run = run_binary(korvide_request(dir.path(), c.words));
    EXPECT_EQ(without_line_numbers(run.err), c.err);
    EXPECT_EQ(dir.names(), c.after);
    EXPECT_EQ(host_files_touched(dir.path(), before, c.own), "");
    if (!c.listed.empty()) {
      EXPECT_TRUE(same_listing(listing, dir.read(c.listed)));
    }
  }
}

// Something named like the structural index that is no regular file is
// left out as if it were not there; a link to a regular file is followed.
TEST(PosixStructuralIndex, OnlyARegularFileIsTheStructuralIndex) {
  const std::string bare =
      undisturbed_listing([](MemoryFileSystem& f) { customers().put(f, "CUST"); });
  const std::string indexed = undisturbed_listing(cdx_world);
  struct Case {
    const char* what;
    std::function<void(const std::string& dir)> make;
    const std::string* listing;
  };
  const Case cases[] = {
      {"a FIFO", [](const std::string& d) { ::mkfifo((d + "/CUST.CDX").c_str(), 0644); }, &bare},
      {"a directory",
       [](const std::string& d) { std::filesystem::create_directory(d + "/CUST.CDX"); }, &bare},
      {"a device", [](const std::string& d) { ::symlink("/dev/null", (d + "/CUST.CDX").c_str()); },
       &bare},
      {"a link to a regular index",
       [](const std::string& d) {
         std::filesystem::create_directory(d + "/idx");
         std::ofstream(d + "/idx/REAL.CDX", std::ios::binary) << customer_cdx();
         ::symlink("idx/REAL.CDX", (d + "/CUST.CDX").c_str());
       },
       &indexed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    put_on_host([](MemoryFileSystem& f) { customers().put(f, "CUST"); }, dir.path());
    c.make(dir.path());
    const BinaryRun run = run_binary(korvide_request(dir.path(), {"CUST"}));
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(same_listing(*c.listing, dir.read("CUST.STR")));
  }
}

// ---- how the inputs are opened ----

std::string find_strace() {
  for (const char* path : {"/usr/bin/strace", "/bin/strace"}) {
    if (::access(path, X_OK) == 0) return path;
  }
  return "";
}

// Every open of a table, memo or index file asks for reading only, and
// nothing is created, emptied or cut but the list file.
TEST(PosixInputs, NoInputIsOpenedWithWriteAccess) {
  const std::string strace = find_strace();
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  TempDir dir;
  put_on_host(
      [](MemoryFileSystem& files) {
        memo_world(files);
        files.put("ARCH.CDX", CdxBuilder().tag("OLDNAME", "name").build());
      },
      dir.path());
  const HostSnapshot before = snapshot_tree(dir.path());
  TempDir logs;  // apart, so that the log is no new file beside the table
  const std::string log = logs.path() + "/calls";
  BinaryRequest request = korvide_request(dir.path(), {});
  // The leak checker of a sanitizer build cannot run under ptrace.
  request.extra_env.push_back("ASAN_OPTIONS=detect_leaks=0");
  request.program = strace;
  // Under the sanitizers the leak check cannot run beneath a tracer, and
  // would end the traced program with a failure of its own.
  request.extra_env.push_back("ASAN_OPTIONS=detect_leaks=0");
  request.args = {"-f",
                  "-qq",
                  "-e",
                  "trace=open,openat,openat2,creat,truncate,ftruncate",
                  "-o",
                  log,
                  korvide_binary(),
                  "CUST",
                  "/n*.CDX"};
  const BinaryRun run = run_binary(request);
  std::ifstream in(log);
  std::stringstream calls;
  calls << in.rdbuf();
  if (run.exit_code != 0 && calls.str().empty()) {
    GTEST_SKIP() << "strace cannot trace here: " << run.err;
  }
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(host_files_touched(dir.path(), before, kCustOwn), "");

  const std::regex input_name(R"re("[^"]*/?(CUST\.DBF|CUST\.FPT|CUST\.CDX|ARCH\.CDX)")re",
                              std::regex::icase);
  std::set<std::string> seen;
  std::string line;
  while (std::getline(calls, line)) {
    std::smatch match;
    if (!std::regex_search(line, match, input_name)) continue;
    seen.insert(match[1].str());
    EXPECT_NE(line.find("O_RDONLY"), std::string::npos) << line;
    for (const char* flag : {"O_WRONLY", "O_RDWR", "O_TRUNC", "O_CREAT", "creat(", "truncate("}) {
      EXPECT_EQ(line.find(flag), std::string::npos) << line;
    }
  }
  EXPECT_EQ(seen, (std::set<std::string>{"ARCH.CDX", "CUST.CDX", "CUST.DBF", "CUST.FPT"}));
}

}  // namespace
}  // namespace korvide::testing::reliability

// A run that fails changes nothing, on the host file system with the built
// program: the earlier listing and its backup stay as they were after a cut
// run, a signal, a missing table, a table named twice or a damaged one, and
// a second, sound run then keeps the listing from before as its backup.
// Each case compares every file of the folder before and after; only the
// list file and its backup may change, and no temporary file is left.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "reliability/fixtures.h"
#include "reliability/host_fixtures.h"
#include "support/earlier_output.h"
#include "support/paths.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace korvide::testing::reliability {
namespace {

const std::string kEarlier = earlier_listing("the listing from before");
const std::string kOlder = earlier_listing("the backup from before");

// The names in the folder that are temporary files of a listing.
std::vector<std::string> temporaries(const TempDir& dir) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.find(".korvide-") != std::string::npos) found.push_back(name);
  }
  return found;
}

// The folder with CUST and an earlier listing and backup, as a user has it
// after two runs.
void put_earlier_runs(const TempDir& dir) {
  put_on_host(cdx_world, dir.path());
  dir.write("CUST.STR", kEarlier);
  dir.write("CUST.Bak", kOlder);
}

// After a run that changed nothing, a sound run keeps the listing from
// before as the backup.
void sound_run_keeps_the_listing_from_before(const TempDir& dir) {
  const BinaryRun run = run_binary(korvide_request(dir.path(), {"CUST"}));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(dir.read("CUST.Bak"), kEarlier);
  EXPECT_TRUE(same_listing(undisturbed_listing(cdx_world), dir.read("CUST.STR")));
  EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
}

// A shell runs the program in the folder with the words given after "--";
// `script` may use $K (the program) and $D (the folder).
BinaryRun in_shell(const TempDir& dir, const std::string& script) {
  BinaryRequest request = korvide_request(dir.path(), {});
  request.program = "/bin/sh";
  request.args = {"-c", "K=\"$0\"; D=\"$1\"; " + script, korvide_binary(), dir.path()};
  return run_binary(request);
}

TEST(PosixFailedRun, ACutRunLeavesTheListingAndItsBackupAsTheyWere) {
  struct Case {
    const char* what;
    std::string script;
  };
  const Case cases[] = {
      // The file-size limit: every write past 2 KiB fails, Quit at once.
      {"file-size limit, Quit", "ulimit -f 4; echo Q | \"$K\" CUST"},
      {"file-size limit, no answer", "ulimit -f 4; \"$K\" CUST </dev/null"},
      {"file-size limit, Retry then Quit", "ulimit -f 4; printf 'R\\nQ\\n' | \"$K\" CUST"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    put_earlier_runs(dir);
    const HostSnapshot before = snapshot_tree(dir.path());
    const BinaryRun run = in_shell(dir, c.script);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_NE(run.err.find("(DOS Error 39)"), std::string::npos) << run.err;
    EXPECT_EQ(host_files_touched(dir.path(), before, {}), "");
    sound_run_keeps_the_listing_from_before(dir);
  }
}

// The program waits at the failure report's question with the new listing
// half written; a signal then removes it, and the run ends by that signal.
// Only SIGKILL, which no program can catch, leaves it behind.
TEST(PosixFailedRun, ASignalRemovesTheNewListingAndChangesNothingElse) {
  for (const char* signal_name : {"TERM", "INT", "HUP", "KILL"}) {
    SCOPED_TRACE(signal_name);
    TempDir dir;
    put_earlier_runs(dir);
    const HostSnapshot before = snapshot_tree(dir.path());
    // The shell starts a program in the background with SIGINT ignored;
    // env gives it back its default, as a program in the foreground has.
    const std::string script =
        "mkfifo \"$D/../answers-$$\" && exec 3<>\"$D/../answers-$$\"; "
        "(ulimit -f 4; exec env --default-signal=INT \"$K\" CUST <\"$D/../answers-$$\" "
        "2>\"$D/../err-$$\") & pid=$!; "
        "until grep -q 'Retry? ' \"$D/../err-$$\" 2>/dev/null; do sleep 0.02; done; "
        "ls -A \"$D\" | grep -c korvide-; "
        "kill -" +
        std::string(signal_name) +
        " $pid; wait $pid; echo \"status $?\"; "
        "rm -f \"$D/../answers-$$\" \"$D/../err-$$\"";
    const BinaryRun run = in_shell(dir, script);
    const int number = std::string(signal_name) == "TERM"  ? SIGTERM
                       : std::string(signal_name) == "INT" ? SIGINT
                       : std::string(signal_name) == "HUP" ? SIGHUP
                                                           : SIGKILL;
    // The temporary file was there while the question stood.
    EXPECT_EQ(run.out, "1\nstatus " + std::to_string(128 + number) + "\n") << run.err;
    if (number == SIGKILL) {
      EXPECT_EQ(temporaries(dir).size(), 1u);
      for (const std::string& name : temporaries(dir))
        std::filesystem::remove(dir.path() + "/" + name);
    }
    EXPECT_EQ(host_files_touched(dir.path(), before, {}), "");
    sound_run_keeps_the_listing_from_before(dir);
  }
}

// What a run that lists nothing or lists once must not touch: the earlier
// listing and backup of a missing table, and the backup of a table named
// twice, which the second naming must not take for an earlier listing.
TEST(PosixFailedRun, AMissingTableOrOneNamedTwiceKeepsTheEarlierFiles) {
  {
    SCOPED_TRACE("missing table, list file named");
    TempDir dir;
    dir.write("ALL.TXT", kEarlier);
    dir.write("ALL.Bak", kOlder);
    const HostSnapshot before = snapshot_tree(dir.path());
    const BinaryRun run = run_binary(korvide_request(dir.path(), {"NOSUCH", "/oALL.TXT"}));
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(host_files_touched(dir.path(), before, {}), "");
  }
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"CUST", "CUST"}, {"CUST", "./cust.dbf"}, {"cust", "CUST.DBF"}}) {
    SCOPED_TRACE(words[1]);
    TempDir dir;
    put_earlier_runs(dir);
    const BinaryRun run = run_binary(korvide_request(dir.path(), words));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.err.find("is a table named before in this run; it is listed once"),
              std::string::npos)
        << run.err;
    // Not the listing the first naming made; the backup is named after the
    // word, as the list file is.
    EXPECT_EQ(dir.read(words[0] + ".Bak"), kEarlier);
    EXPECT_TRUE(same_listing(undisturbed_listing(cdx_world), dir.read(words[0] + ".STR")));
  }
}

// A link under the list-file name is a name: it is moved to the backup
// name, and the new listing is a file of its own; its target is never
// written. A link under the backup name may go; its target stays.
TEST(PosixFailedRun, LinksAreMovedAsNamesAndNeverWrittenThrough) {
  struct Case {
    const char* what;
    const char* target;  // what the link CUST.STR leads to ("": dangling)
    bool backup_is_directory;
    int exit_code;
  };
  const Case cases[] = {
      {"dangling link", "", false, 0},
      {"link to an unrelated empty file", "empty.txt", false, 0},
      {"link to another listing", "other.STR", false, 0},
      // No backup can be made: a link that leads to no earlier output stays,
      // and so does all it leads to.
      {"dangling link, a directory as the backup", "", true, 1},
      // One that leads to an earlier output (an empty file is one) is
      // replaced as a name: the file it led to keeps its bytes.
      {"link to an unrelated empty file, a directory as the backup", "empty.txt", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    put_on_host(cdx_world, dir.path());
    dir.write("empty.txt", "");
    dir.write("other.STR", kEarlier);
    const std::string target = *c.target ? dir.path() + "/" + c.target : dir.path() + "/gone";
    ASSERT_EQ(::symlink(target.c_str(), (dir.path() + "/CUST.STR").c_str()), 0);
    if (c.backup_is_directory) std::filesystem::create_directory(dir.path() + "/CUST.Bak");
    const HostSnapshot before = snapshot_tree(dir.path());
    const BinaryRun run = run_binary(korvide_request(dir.path(), {"CUST"}));
    EXPECT_EQ(run.exit_code, c.exit_code == 2 ? 0 : c.exit_code) << run.err;
    EXPECT_EQ(dir.read("empty.txt"), "");
    EXPECT_EQ(dir.read("other.STR"), kEarlier);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/gone"));
    EXPECT_EQ(temporaries(dir), std::vector<std::string>{});
    if (c.exit_code == 2) {
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_NE(run.err.find("NOTE: CUST.STR is replaced without a backup: CUST.Bak is a "
                             "directory"),
                std::string::npos)
          << run.err;
      EXPECT_FALSE(std::filesystem::is_symlink(dir.path() + "/CUST.STR"));
      EXPECT_TRUE(same_listing(undisturbed_listing(cdx_world), dir.read("CUST.STR")));
    } else if (c.exit_code == 0) {
      EXPECT_TRUE(std::filesystem::is_symlink(dir.path() + "/CUST.Bak"));
      EXPECT_EQ(std::filesystem::read_symlink(dir.path() + "/CUST.Bak").string(), target);
      EXPECT_FALSE(std::filesystem::is_symlink(dir.path() + "/CUST.STR"));
      EXPECT_TRUE(same_listing(undisturbed_listing(cdx_world), dir.read("CUST.STR")));
    } else {
      EXPECT_EQ(host_files_touched(dir.path(), before, {}), "");
    }
  }
  {
    SCOPED_TRACE("a link under the backup name");
    TempDir dir;
    put_earlier_runs(dir);
    std::filesystem::remove(dir.path() + "/CUST.Bak");
    dir.write("mine.txt", "the user's own");
    ASSERT_EQ(::symlink((dir.path() + "/mine.txt").c_str(), (dir.path() + "/CUST.Bak").c_str()), 0);
    const BinaryRun run = run_binary(korvide_request(dir.path(), {"CUST"}));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(dir.read("mine.txt"), "the user's own");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() + "/CUST.Bak"));
    EXPECT_EQ(dir.read("CUST.Bak"), kEarlier);
  }
}

// The earlier-output test reads the first line: a Latin-1 text that begins
// with "É" (the byte of the frame's corner) is no earlier listing.
TEST(PosixFailedRun, ALatin1TextUnderTheBackupNameIsKept) {
  TempDir dir;
  put_on_host(cdx_world, dir.path());
  dir.write("NOTES.TXT", kEarlier);
  dir.write("NOTES.Bak", "\xC9t\xE9 1996: les notes de Ren\xE9\n");
  const BinaryRun run = run_binary(korvide_request(dir.path(), {"CUST", "/oNOTES.TXT"}));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(dir.read("NOTES.Bak"), "\xC9t\xE9 1996: les notes de Ren\xE9\n");
  EXPECT_NE(run.err.find("NOTE: NOTES.TXT is replaced without a backup: NOTES.Bak is not an "
                         "earlier listing and is kept"),
            std::string::npos)
      << run.err;
  EXPECT_TRUE(same_listing(undisturbed_listing(cdx_world), dir.read("NOTES.TXT")));
}

// A damaged table in a batch ends its own listing, not the batch: the sound
// table after it is listed, in both forms, and the run ends with the
// failure's code.
TEST(PosixFailedRun, ADamagedTableInABatchEndsOnlyItsOwnListing) {
  const auto put_batch = [](const TempDir& dir) {
    put_on_host(cdx_world, dir.path());
    dir.write("TRUNC.DBF", std::string("\x03\x7C\x01\x0F", 4));  // shorter than its header
  };
  {
    SCOPED_TRACE("listing");
    TempDir dir;
    put_batch(dir);
    const BinaryRun run = run_binary(korvide_request(dir.path(), {"TRUNC", "CUST"}));
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/TRUNC.STR"));
    EXPECT_TRUE(same_listing(undisturbed_listing(cdx_world), dir.read("CUST.STR")));
  }
  for (const bool to_file : {false, true}) {
    SCOPED_TRACE(to_file ? "documents to a list file" : "documents on standard output");
    TempDir dir;
    put_batch(dir);
    std::vector<std::string> words = {"--json", "TRUNC", "CUST"};
    if (to_file) words.push_back("/oALL.JSON");
    const BinaryRun run = run_binary(korvide_request(dir.path(), words));
    EXPECT_EQ(run.exit_code, 1) << run.err;
    const std::string out = to_file ? dir.read("ALL.JSON") : run.out;
    const std::size_t end = out.find('\n');
    ASSERT_NE(end, std::string::npos) << out;
    const std::string first = out.substr(0, end);
    EXPECT_TRUE(first.starts_with(R"({"korvide":1,"table":null,"fields":[],"orders":[],)"
                                  R"("error":{"file":"TRUNC.DBF","subsystem":"DBFCDX",)"
                                  R"("code":1012,"message":"Error DBFCDX/1012  Corruption )"
                                  R"(detected: TRUNC.DBF")"))
        << first;
    EXPECT_NE(first.find(R"("reason":"file shorter than its header","dos_error":null,)"
                         R"("exit_code":1)"),
              std::string::npos)
        << first;
    EXPECT_TRUE(out.substr(end + 1).starts_with(R"({"korvide":1,"table":{"file":"CUST.DBF")"))
        << out;
  }
  {
    SCOPED_TRACE("every table damaged, documents to a list file");
    TempDir dir;
    put_batch(dir);
    dir.write("ALL.JSON", kEarlier);
    const BinaryRun run =
        run_binary(korvide_request(dir.path(), {"--json", "TRUNC", "trunc.dbf", "/oALL.JSON"}));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(dir.read("ALL.JSON"), kEarlier);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/ALL.Bak"));
    EXPECT_NE(run.err.find(R"({"korvide":1,"table":null,)"), std::string::npos) << run.err;
  }
}

// A table that fails while it is opened has written nothing to the shared
// list file, so nothing is cut back: the list file holds the sound tables'
// listings as each would be alone, with the document form's failure line in
// the failed table's place, wherever in the batch the failure comes. The run
// ends with the first failure's code.
TEST(PosixFailedRun, ATableThatFailsWhileOpenedCutsNoEarlierListing) {
  const auto put_tables = [](const TempDir& dir) {
    for (const char* name : {"rooms.dbf", "ndx-char.dbf", "ndx-char.ndx"}) {
      std::filesystem::copy_file(realworld(std::string("dbd-xbase/t/") + name),
                                 dir.path() + "/" + name);
    }
    dir.write("Bad.dbf", std::string(64, '\0'));
  };
  struct Case {
    std::vector<std::string> tables;
    int exit_code;
  };
  const Case cases[] = {
      {{"BAD", "rooms", "ndx-char"}, 1},         {{"rooms", "BAD"}, 1},
      {{"rooms", "BAD", "ndx-char"}, 1},         {{"rooms", "ndx-char", "BAD"}, 1},
      {{"GONE", "rooms", "BAD", "ndx-char"}, 3},  // a missing table is the first failure
  };
  for (const char* form : {"", "--json"}) {
    TempDir dir;
    put_tables(dir);
    const auto listed = [&](const std::vector<std::string>& words) {
      std::vector<std::string> args = words;
      args.push_back("/oOUT.TXT");
      if (*form) args.insert(args.begin(), form);
      const BinaryRun run = run_binary(korvide_request(dir.path(), args));
      const std::string out = std::filesystem::exists(dir.path() + "/OUT.TXT")
                                  ? dir.read("OUT.TXT")
                                  : std::string("(no list file)");
      std::filesystem::remove(dir.path() + "/OUT.TXT");
      std::filesystem::remove(dir.path() + "/OUT.Bak");
      return std::pair{run, out};
    };
    const std::string alone_rooms = listed({"rooms"}).second;
    const std::string alone_ndx = listed({"ndx-char"}).second;
    ASSERT_NE(alone_rooms, "(no list file)");
    ASSERT_NE(alone_ndx, "(no list file)");
    for (const Case& c : cases) {
      std::string words;
      for (const std::string& word : c.tables) words += word + " ";
      SCOPED_TRACE(std::string(form) + " " + words);
      const auto listing = listed(c.tables);
      const auto& run = listing.first;
      const std::string& out = listing.second;
      EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
      // The document form puts a line for each failed table in its place,
      // naming the file as found where there is one.
      const auto failure_line = [&out](const std::string& file) {
        const std::string start =
            R"({"korvide":1,"table":null,"fields":[],"orders":[],"error":{"file":")" + file + '"';
        const std::size_t at = out.find(start);
        return at == std::string::npos ? "(no failure line for " + file + ")"
                                       : out.substr(at, out.find('\n', at) + 1 - at);
      };
      std::string expected;
      for (const std::string& word : c.tables) {
        if (word == "rooms") {
          expected += alone_rooms;
        } else if (word == "ndx-char") {
          expected += alone_ndx;
        } else if (*form) {
          expected += failure_line(word == "BAD" ? "Bad.dbf" : word + ".DBF");
        }
      }
      EXPECT_TRUE(same_listing(expected, out));
    }
  }
}

// Standard output appended onto the table or its index is refused before a
// byte is written, in both forms.
TEST(PosixFailedRun, StandardOutputOntoAnInputIsRefused) {
  for (const char* input : {"CUST.DBF", "CUST.CDX"}) {
    for (const char* form : {"", "--json"}) {
      SCOPED_TRACE(std::string(input) + " " + form);
      TempDir dir;
      put_on_host(cdx_world, dir.path());
      const HostSnapshot before = snapshot_tree(dir.path());
      const BinaryRun run =
          in_shell(dir, std::string("\"$K\" CUST /o ") + form + " >>" + input + " </dev/null");
      EXPECT_EQ(run.exit_code, 1) << run.err;
      if (*form) {
        EXPECT_EQ(run.err,
                  "\r\nERROR: standard output is a file this run reads; nothing is "
                  "written\r\n");
      } else {
        EXPECT_TRUE(run.err.starts_with("\r\nError TERM/0  Print error\r\n(DOS Error 5)"))
            << run.err;
      }
      EXPECT_EQ(host_files_touched(dir.path(), before, {}), "");
    }
  }
}

// The smaller holes: a word with wildcards is a name; a device named is
// used as it is; --help and --version say when their text was not taken.
TEST(PosixFailedRun, SmallerHoles) {
  TempDir dir;
  put_on_host(cdx_world, dir.path());
  const HostSnapshot before = snapshot_tree(dir.path());
  for (const char* word : {"*.dbf", "C*", "CUS?"}) {
    SCOPED_TRACE(word);
    const BinaryRun run = run_binary(korvide_request(dir.path(), {word}));
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_NE(run.err.find("ERROR: Unable to locate file "), std::string::npos) << run.err;
  }
  EXPECT_EQ(host_files_touched(dir.path(), before, {}), "");

  const BinaryRun to_null = run_binary(korvide_request(dir.path(), {"CUST", "/o/dev/null"}));
  EXPECT_EQ(to_null.exit_code, 0) << to_null.err;
  EXPECT_FALSE(std::filesystem::exists("/dev/null.PRN"));
  const BinaryRun to_stdout = run_binary(korvide_request(dir.path(), {"CUST", "/o/dev/stdout"}));
  EXPECT_EQ(to_stdout.exit_code, 0) << to_stdout.err;
  EXPECT_TRUE(same_listing(undisturbed_listing(cdx_world), to_stdout.out));
  EXPECT_EQ(host_files_touched(dir.path(), before, {}), "");

  for (const char* info : {"--help", "--version"}) {
    SCOPED_TRACE(info);
    for (const char* redirect : {">/dev/full", ">&-"}) {
      const BinaryRun run = in_shell(dir, std::string("\"$K\" ") + info + " " + redirect);
      EXPECT_EQ(run.exit_code, 1) << redirect;
      EXPECT_TRUE(run.err.starts_with("korvide: standard output did not take the text")) << run.err;
    }
  }
}

}  // namespace
}  // namespace korvide::testing::reliability

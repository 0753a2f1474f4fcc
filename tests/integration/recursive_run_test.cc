// -r over a real tree on the host: which files are its tables and in what
// order, what it tells of folders it cannot read, that it writes nothing
// inside the tree whatever the options, and its exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "integration/program_world.h"
#include "support/dbf_builder.h"

namespace korvide::testing::integration {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Every name under a folder with its kind and bytes, links as links.
std::map<std::string, std::string> snapshot(const std::string& root) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path& path = it->path();
    const std::string name = fs::relative(path, root).string();
    if (it->is_symlink()) {
      out[name] = "link to " + fs::read_symlink(path).string();
    } else if (it->is_directory()) {
      out[name] = "folder";
    } else {
      out[name] = read_host_file(path.string());
    }
  }
  return out;
}

std::string sound_table(const std::string& field) {
  return DbfBuilder().field(field, 'C', 8).records(2).bytes();
}

// The tree of the tests: nested folders, names in both letter cases,
// hidden names, links (to a table, to a folder, in a loop, dangling), a
// damaged table and one with a warning; `locked` a folder nobody but root
// may read.
void make_tree(const TempDir& dir) {
  dir.write("data/A.DBF", sound_table("A"));
  dir.write("data/b.dbf", sound_table("B"));
  dir.write("data/C.Dbf", sound_table("C"));
  dir.write("data/notes.txt", "not a table");
  dir.write("data/x.dbf.bak", sound_table("X"));
  dir.write("data/sub/deeper/D.DBF", sound_table("D"));
  dir.write("data/sub/E.DBF", DbfBuilder().field("E", 'C', 8).records(2).stored_count(7).bytes());
  dir.write("data/sub-two/F.DBF", sound_table("F"));
  dir.write("data/.hidden/G.DBF", sound_table("G"));
  dir.write("data/.H.DBF", sound_table("H"));
  dir.write("data/broken/BAD.DBF", "\x03 too short to be a table");
  dir.write("data/locked/L.DBF", sound_table("L"));
  dir.write("elsewhere/OUT.DBF", sound_table("O"));
  fs::create_directory_symlink("..", dir / "data/sub/up");  // a loop
  fs::create_directory_symlink(dir / "elsewhere", dir / "data/away");
  fs::create_symlink(dir / "elsewhere/OUT.DBF", dir / "data/LINKED.DBF");
  fs::create_symlink(dir / "nowhere.dbf", dir / "data/DANGLING.DBF");
  fs::create_directory(dir / "data/empty");
}

std::vector<std::string> files_of(const std::string& json_lines) {
  std::vector<std::string> files;
  std::istringstream in(json_lines);
  for (std::string line; std::getline(in, line);) {
    const json document = json::parse(line);
    files.push_back(document["table"].is_null() ? "(none)" : document["table"]["file"]);
  }
  return files;
}

// The walk's tables in byte order of their paths ("sub-two" before "sub/":
// "-" sorts before "/"), hidden names and links to folders passed over, a
// link to a table taken; a damaged table is its own failure report, which
// without an answer is Quit for that table alone: the walk goes on.
TEST(RecursiveRun, TheTablesOfATreeInByteOrder) {
  TempDir dir;
  make_tree(dir);
  const auto before = snapshot(dir.path());
  const BinaryRun run = korvide_in(dir, {"--json", "NOPE", "-r", "data"});
  EXPECT_EQ(run.exit_code, 3) << run.err;  // a word that is no folder stays a table word
  // The failures' lines (no table) among the documents: NOPE first, as
  // named, then the damaged table in its place.
  EXPECT_EQ(
      files_of(run.out),
      (std::vector<std::string>{"(none)", "data/A.DBF", "data/C.Dbf", "data/LINKED.DBF",
                                "data/b.dbf", "(none)", "data/locked/L.DBF", "data/sub-two/F.DBF",
                                "data/sub/E.DBF", "data/sub/deeper/D.DBF"}))
      << run.err;
  EXPECT_NE(run.err.find("Corruption detected: data/broken/BAD.DBF"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("ERROR: Unable to locate file NOPE.DBF"), std::string::npos);
  EXPECT_EQ(snapshot(dir.path()), before);
}

// Nothing is made, renamed or erased inside the tree in any form, even
// where the run's own earlier list files and backups lie there; a list
// file inside it is refused before anything is done.
TEST(RecursiveRun, NothingIsWrittenInsideTheTree) {
  struct Case {
    std::vector<std::string> words;
    int exit_code;
    const char* err_part;  // a part of standard error; empty: none expected
  };
  const Case cases[] = {
      {{"-r", "data/sub"}, 0, ""},
      {{"/r", "data/sub", "/u"}, 0, ""},
      {{"--recursive", "--json", "data/sub"}, 0, ""},
      {{"-r", "data/sub", "/oREPORT.TXT"}, 0, ""},
      {{"-r", "data/sub", "/odata/sub/deeper/REPORT.TXT"},
       2,
       "ERROR: The list file data/sub/deeper/REPORT.TXT lies inside data/sub, which -r only reads"},
      {{"-r", "data/sub", "/oDATA/SUB/REPORT"}, 2, "lies inside data/sub"},
      // "away" leads out of the tree, and ".." from there back into it.
      {{"-r", "data", "/odata/away/../data/sub/R.TXT"}, 2, "lies inside data"},
      {{"-r", "data/sub", "/ointo-tree.txt"}, 2, "lies inside data/sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    TempDir dir;
    dir.write("data/sub/E.DBF", sound_table("E"));
    dir.write("data/sub/E.STR", "an earlier listing");
    dir.write("data/sub/deeper/D.DBF", sound_table("D"));
    fs::create_symlink(dir / "data/sub/E.STR", dir / "into-tree.txt");
    fs::create_directory_symlink(dir / "elsewhere", dir / "data/away");
    fs::create_directory(dir / "elsewhere");
    const auto before = snapshot(dir / "data");
    const BinaryRun run = korvide_in(dir, c.words);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    if (*c.err_part) {
      EXPECT_NE(run.err.find(c.err_part), std::string::npos) << run.err;
      EXPECT_EQ(run.out, "");
    } else {
      EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(snapshot(dir / "data"), before);
  }
  // The list file outside the tree got both listings.
  TempDir dir;
  dir.write("data/sub/E.DBF", sound_table("E"));
  dir.write("data/sub/deeper/D.DBF", sound_table("D"));
  ASSERT_EQ(korvide_in(dir, {"-r", "data", "/oREPORT.TXT"}).exit_code, 0);
  const std::string report = dir.read("REPORT.TXT");
  EXPECT_NE(report.find("D.DBF"), std::string::npos);
  EXPECT_NE(report.find("E.DBF"), std::string::npos);
}

// Without -r a folder is no table, and the message says what -r does.
TEST(RecursiveRun, AFolderWithoutRIsNotFound) {
  TempDir dir;
  dir.write("data/A.DBF", sound_table("A"));
  const BinaryRun run = korvide_in(dir, {"data"});
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_EQ(run.err,
            "\r\n\r\nERROR: Unable to locate file DATA.DBF (data is a folder: -r walks it)\r\n");
  EXPECT_EQ(dir.names(), std::vector<std::string>{"data"});
}

// A folder the user may not read is named, and the walk goes on; with
// --check the warnings make the code 5, and a failure's code wins.
TEST(RecursiveRun, AnUnreadableFolderAndTheExitCodes) {
  TempDir dir;
  make_tree(dir);
  fs::remove_all(dir / "data/broken");
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    if (entry.is_symlink()) continue;
    ::chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
  }
  ::chmod(dir.path().c_str(), 0755);
  ASSERT_EQ(::chmod((dir / "data/locked").c_str(), 0), 0);
  auto run_as_user = [&](std::vector<std::string> words) -> std::optional<BinaryRun> {
    BinaryRequest request;
    request.working_dir = dir.path();
    request.extra_env = {"TZ=UTC0"};
    request.args = std::move(words);
    if (::geteuid() == 0) {
      if (!fs::exists("/usr/bin/setpriv")) return std::nullopt;
      request.args.insert(request.args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups",
                                                 "--", korvide_binary()});
      request.program = "/usr/bin/setpriv";
    }
    return run_binary(request);
  };
  const std::optional<BinaryRun> plain = run_as_user({"-r", "data", "--json"});
  ::chmod((dir / "data/locked").c_str(), 0755);  // so that the temporary folder can go
  if (!plain)
    GTEST_SKIP() << "running as root without /usr/bin/setpriv, so not as an ordinary user";
  ::chmod((dir / "data/locked").c_str(), 0);
  EXPECT_EQ(plain->exit_code, 0) << plain->err;
  EXPECT_EQ(plain->err,
            "\r\nNOTE: the folder data/locked cannot be read (DOS Error 5); its tables are not "
            "listed\r\n");
  EXPECT_EQ(files_of(plain->out).size(), 7u);

  const std::optional<BinaryRun> checked = run_as_user({"-r", "data", "--check"});
  EXPECT_EQ(checked->exit_code, 5) << checked->err;
  EXPECT_NE(checked->err.find(
                "NOTE: DATA/SUB/E.DBF: the header counts 7 records, the file's length holds 2"),
            std::string::npos)
      << checked->err;
  const std::optional<BinaryRun> failed = run_as_user({"-r", "data", "NOPE", "--check"});
  EXPECT_EQ(failed->exit_code, 3) << failed->err;
  ::chmod((dir / "data/locked").c_str(), 0755);
}

}  // namespace
}  // namespace korvide::testing::integration

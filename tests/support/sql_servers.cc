/*
 * Runs SQL for tests against a temporary PostgreSQL cluster or a SQLite file, through the
 * command-line programs of each and run_binary(). The PostgresServer constructor finds the
 * programs, creates the cluster and starts it; a failed step leaves its reason in problem_ and
 * running_ false, so callers check running() before they send SQL. The script functions hand back
 * the raw BinaryRun for the caller to judge, while the query functions throw on failure and return
 * rows.
 */
#include "support/sql_servers.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace korvide::testing {
namespace {

namespace fs = std::filesystem;

// The user the server runs as when the tests run as root: initdb and the
// server refuse to run as root.
constexpr unsigned kNobody = 65534;

// Returns the directory, not the full path, so callers append the program name themselves. An
// unset PATH finds nothing, and empty PATH entries are skipped.
std::optional<std::string> on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return dir;
  }
  return std::nullopt;
}

// A final line end adds no row, but an empty line in between stays as an empty row: "a\n\nb\n"
// gives "a", "" and "b".
Rows lines_of(const std::string& text) {
  Rows rows;
  std::stringstream in(text);
  std::string line;
  while (std::getline(in, line)) rows.push_back(line);
  return rows;
}

}  // namespace

std::optional<std::string> PostgresServer::server_programs() {
  std::vector<std::string> found;
  std::error_code error;
  // With the error_code argument a missing directory yields an empty loop instead of an exception,
  // and the search goes on to PATH.
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
    const std::string bin = entry.path().string() + "/bin";
    if (::access((bin + "/initdb").c_str(), X_OK) == 0) found.push_back(bin);
  }
  if (!found.empty()) {
    // The newest version: the one the Debian package "postgresql" depends on.
    std::sort(found.begin(), found.end(), [](const std::string& a, const std::string& b) {
      // Length decides before text, so a path with 9 sorts before one with 16, where plain text
      // order would put 16 first. Paths of equal length fall back to text, 15 before 16.
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return found.back();
  }
  if (on_path("initdb") && on_path("pg_ctl")) return on_path("initdb");
  return std::nullopt;
}

// The first word is the program to run. As root it becomes an argument of setpriv, which drops the
// user, group and supplementary groups before starting it; otherwise it is run directly.
BinaryRun PostgresServer::as_server_user(const std::vector<std::string>& words, int timeout) {
  BinaryRequest request;
  request.timeout_seconds = timeout;
  request.working_dir = dir_.path();
  // HOME points into the temporary directory, so the programs do not look into the home of whoever
  // runs the tests.
  request.extra_env = {"HOME=" + dir_.path(), "LC_ALL=C", "PGTZ=UTC"};
  if (::geteuid() == 0) {
    request.program = on_path("setpriv").value_or("/usr/bin") + "/setpriv";
    request.args = {"--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody),
                    "--clear-groups"};
  } else {
    request.program = words.front();
  }
  // Under setpriv all words are passed on, from index 0; without it words[0] is already
  // request.program, so the arguments start at 1.
  for (std::size_t i = ::geteuid() == 0 ? 0 : 1; i < words.size(); ++i)
    request.args.push_back(words[i]);
  return run_binary(request);
}

PostgresServer::PostgresServer() {
  const std::optional<std::string> programs = server_programs();
  if (!programs) {
    problem_ = "PostgreSQL is not installed (Debian package postgresql)";
    return;
  }
  programs_ = *programs;
  // This has to precede initdb, which runs as kNobody and must be able to create the data
  // directory here.
  if (::geteuid() == 0 && ::chown(dir_.path().c_str(), kNobody, kNobody) != 0) {
    problem_ = "cannot give the temporary directory to the server's user";
    return;
  }
  // Trust authentication lets psql connect as korvide without a password, even though it runs as
  // the tests' user and not the server's.
  const BinaryRun made = as_server_user({programs_ + "/initdb", "-D", dir_ / "data", "-A", "trust",
                                         "-U", "korvide", "--no-sync", "-E", "UTF8", "--locale=C"});
  if (made.exit_code != 0) {
    problem_ = "initdb failed: " + made.err + made.out;
    return;
  }
  // No TCP: only the socket in the temporary directory; no fsync, nothing
  // here needs to outlive the tests.
  const BinaryRun started =
      as_server_user({programs_ + "/pg_ctl", "-D", dir_ / "data", "-l", dir_ / "server.log", "-w",
                      "-o", "-c listen_addresses='' -k " + dir_.path() + " -F", "start"});
  // The -w above makes pg_ctl wait until the server is up, so exit code 0 means that queries can
  // follow at once.
  if (started.exit_code != 0) {
    problem_ = "the server did not start: " + started.err + started.out;
    return;
  }
  running_ = true;
}

PostgresServer::~PostgresServer() {
  if (running_) {
    // An immediate stop skips the clean shutdown, which is fine for data about to be discarded.
    // dir_ is a member and is destroyed only after this body, once pg_ctl has waited for the
    // server to stop.
    as_server_user({programs_ + "/pg_ctl", "-D", dir_ / "data", "-m", "immediate", "-w", "stop"});
  }
}

void PostgresServer::create_database(const std::string& name) {
  // CREATE DATABASE needs a connection to an existing database, and initdb always makes
  // "postgres". The quotes keep the letter case of the name; a name already taken makes query()
  // throw.
  query("postgres", "CREATE DATABASE \"" + name + "\"");
}

BinaryRun PostgresServer::run_script(const std::string& database, const std::string& script) {
  BinaryRequest request;
  request.program = on_path("psql").value_or("/usr/bin") + "/psql";
  // -X skips the user's psqlrc, and ON_ERROR_STOP turns an SQL error into a non-zero exit code,
  // where psql would otherwise carry on and report success. Nothing is thrown here: the caller has
  // to look at exit_code, which is 127 when psql cannot be started.
  request.args = {"-X", "-q",      "-v", "ON_ERROR_STOP=1", "-h", dir_.path(),
                  "-U", "korvide", "-d", database};
  request.input = script;
  request.timeout_seconds = 120;
  request.extra_env = {"PGTZ=UTC"};
  return run_binary(request);
}

Rows PostgresServer::query(const std::string& database, const std::string& sql) {
  BinaryRequest request;
  request.program = on_path("psql").value_or("/usr/bin") + "/psql";
  // -A and -t strip the alignment, headers and row count, leaving just the columns joined by '|'.
  // A NULL prints as nothing, so it looks the same as an empty string.
  request.args = {"-X", "-q",        "-A", "-t",      "-F", "|",      "-v", "ON_ERROR_STOP=1",
                  "-h", dir_.path(), "-U", "korvide", "-d", database, "-c", sql};
  const BinaryRun run = run_binary(request);
  if (run.exit_code != 0) throw std::runtime_error("psql: " + sql + ": " + run.err);
  return lines_of(run.out);
}

bool sqlite_installed() { return on_path("sqlite3").has_value(); }

BinaryRun sqlite_script(const std::string& database, const std::string& script) {
  BinaryRequest request;
  request.program = on_path("sqlite3").value_or("/usr/bin") + "/sqlite3";
  request.args = {"-bail", "-batch", database};
  request.input = script;
  request.timeout_seconds = 120;
  return run_binary(request);
}

Rows sqlite_query(const std::string& database, const std::string& sql) {
  BinaryRequest request;
  request.program = on_path("sqlite3").value_or("/usr/bin") + "/sqlite3";
  request.args = {"-batch", "-separator", "|", database, sql};
  const BinaryRun run = run_binary(request);
  // Any text on standard error counts as failure too, even with exit code 0.
  if (run.exit_code != 0 || !run.err.empty())
    throw std::runtime_error("sqlite3: " + sql + ": " + run.err);
  return lines_of(run.out);
}

}  // namespace korvide::testing

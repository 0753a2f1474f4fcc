// Real databases for the tests of the schema script: a throwaway PostgreSQL
// server of its own (a new cluster in a temporary directory, reached only
// by a Unix socket there, no TCP; run as an unprivileged user when the
// tests run as root; stopped and removed at the end), and SQLite databases
// through the sqlite3 shell. Nothing outside the temporary directory is
// touched.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace korvide::testing {

// The rows of a query: each row its columns joined by '|'.
using Rows = std::vector<std::string>;

class PostgresServer {
 public:
  // The directory of initdb, pg_ctl and postgres (Debian keeps them under
  // /usr/lib/postgresql/<version>/bin, off the PATH); none when not
  // installed.
  static std::optional<std::string> server_programs();

  // Makes the cluster and starts the server; `problem` says why not.
  PostgresServer();
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  bool running() const { return running_; }
  const std::string& problem() const { return problem_; }

  // A new, empty database of this name.
  void create_database(const std::string& name);
  // Runs a script in the database, stopping at its first error.
  BinaryRun run_script(const std::string& database, const std::string& script);
  // The rows of one query; throws std::runtime_error when it fails.
  Rows query(const std::string& database, const std::string& sql);

 private:
  BinaryRun as_server_user(const std::vector<std::string>& words, int timeout = 60);

  TempDir dir_;
  std::string programs_;
  bool running_ = false;
  std::string problem_;
};

bool sqlite_installed();

// Runs a script on the SQLite database file, stopping at its first error.
BinaryRun sqlite_script(const std::string& database, const std::string& script);
// The rows of one query; throws std::runtime_error when it fails.
Rows sqlite_query(const std::string& database, const std::string& sql);

}  // namespace korvide::testing

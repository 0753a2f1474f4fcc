// The program's failures, each with its subsystem, code, description and
// the choices it offers beside Quit, built by name so that a call reads as
// what it reports: raise(failures::index_corrupt("DBFCDX", "CUST.CDX")).
//
//   constructor          subsystem / code / description            choices
//   table_open_error     driver / 1001 / "Open error"              Quit, Retry, Default
//   memo_open_error      driver / 1002 / "Open error"              Quit, Retry, Default
//   index_open_error     driver / 1003 / "Open error"              Quit, Retry, Default
//   table_corrupt        driver / 1012 / "Corruption detected"     Quit
//   index_corrupt        driver / 1012 / "Corruption detected"     Quit, Default
//   ntx_limit_exceeded   DBFNTX / 1027 / "Limit exceeded"          Quit
//   workarea_not_in_use  DBCMD / 2001 / "Workarea not in use"      Quit, Default
//   list_create_error    TERM / 2014 / "Create error"              Quit, Retry, Default
//   print_error          TERM / 0 / "Print error"                  Quit, Retry
//
// The operating system's error code of an open is added by the open that
// fails (it is known only then).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "failure/failure_report.h"

namespace korvide::failures {

// The table file named, opened under the driver `driver`.
failure::Failure table_open_error(std::string_view driver, std::string name);
// The memo file that belongs to the table.
failure::Failure memo_open_error(std::string_view driver, std::string name);
// An index file being attached.
failure::Failure index_open_error(std::string_view driver, std::string name);
// A table file that is short, of no known kind or with a field of no known
// type: the run cannot go on without the table.
// `reason`: the reader's own words for what is wrong.
failure::Failure table_corrupt(std::string_view driver, std::string name,
                               std::optional<std::string> reason = std::nullopt);
// An index file that opened but cannot be read as an index; Default leaves
// it out.
failure::Failure index_corrupt(std::string_view driver, std::string name);
// A seventeenth NTX file.
failure::Failure ntx_limit_exceeded(std::string name);
// An order operation while no table is open; Default does nothing.
failure::Failure workarea_not_in_use();
// The list file that cannot be created, with the system's error code.
failure::Failure list_create_error(std::string name, int dos_error);
// A write to the list file or printer device that was not taken whole; a
// short write without an error code of its own is a full disk.
failure::Failure print_error(int dos_error);

}  // namespace korvide::failures

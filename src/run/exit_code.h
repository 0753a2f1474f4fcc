// The exit codes of a run. A script can tell a listing from each way the run
// was refused; the console texts do not change with them.
#pragma once

namespace korvide::run::exit_code {

inline constexpr int kDone = 0;            // listing written, or usage screen with no table named
inline constexpr int kFailureReport = 1;   // the general failure report ended the run
inline constexpr int kArguments = 2;       // an unknown option or a second table name
inline constexpr int kTableNotFound = 3;   // "ERROR: Unable to locate file ..."
inline constexpr int kTableNotOpened = 4;  // "ERROR: Unable to open the file ..."
inline constexpr int kWarnings = 5;        // --check: every table listed, one with a warning

// --diff keeps the codes of diff(1): 1 tells that the structures differ, and
// a table that cannot be read (the failure report quit) gives kArguments.
inline constexpr int kDifferent = 1;

}  // namespace korvide::run::exit_code

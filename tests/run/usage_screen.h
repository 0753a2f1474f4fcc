// The usage screen as the console shows it, for comparing whole console texts.
#pragma once

#include <string>

namespace korvide::testing {

// Every line begins with its own CR LF instead of ending with one, so the text opens with a line
// break and the last literal adds the closing one. The adjacent literals join into a single
// string, so a line without that prefix would run on from the line before it.
inline const std::string kUsageScreen =
    "\r\nKORVIDE v1.1 - Database Structure Listing Utility"
    "\r\nCopyright (c) 2026 The KORVIDE authors"
    "\r\n"
    "\r\n  Syntax: KORVIDE <DBFname>[.DBF] [Options]"
    "\r\n   Where: <DBFname> = The name of the database to process"
    "\r\n Options: /o# = Name of file to write the database files"
    "\r\n                structure to. If not specified, the output"
    "\r\n                will be to \"<DBFname>.STR\". NOTE: any existing"
    "\r\n                file of the same name will be backed up"
    "\r\n                with a BAK extension. Output can also be"
    "\r\n                sent directly to a printer (i.e. /oPRN )."
    "\r\n          /n# = Specification to use for searching for any"
    "\r\n                indexes to associate with the database file."
    "\r\n                Defaults to <DBFname>.* and will search for"
    "\r\n                \"CDX\", \"IDX\", \"NTX\" indexes in that order."
    "\r\n";

}  // namespace korvide::testing

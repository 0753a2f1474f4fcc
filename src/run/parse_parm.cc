/*
 * Sorts argument words, one per call, into settings of a RunState or entries of the table list.
 * Long options are compared first as whole words, then a word led by "-" or "/" is decided by its
 * second character in either case, and what remains is a table. A mistake goes through SHOW_SYNTA,
 * which does not return, so the code after a check can rely on a valid value. Conflicts are left
 * to CHECK_FORMS, which has to run after the last word because options come in any order.
 */
#include "run/parse_parm.h"

#include "base/name_match.h"
#include "run/console_line.h"
#include "run/exit_code.h"
#include "run/table_words.h"
#include "text/code_pages.h"

namespace korvide::run {

namespace {

// A code page the names cannot be read by is a mistake on the command line,
// told before anything is touched.
void encoding_option(table::RunState& state, platform::Console& console, const std::string& name) {
  if (!text::code_page_by_name(name)) {
    SAY_LINE(console, name.empty()
                          ? std::string("ERROR: No code page named (--encoding=NAME or /eNAME)")
                          : "ERROR: Unknown code page " + name);
    SAY_LINE(console);
    SHOW_SYNTA(console, exit_code::kArguments);
  }
  state.CENCODING = name;
}

// --sql or --sql=DIALECT; a dialect not known is a mistake on the command
// line, as an unknown code page is.
void sql_option(table::RunState& state, platform::Console& console, const std::string& word) {
  // "--sql=" is six characters long, so "--sql=SQLite" leaves "SQLite", lowered to "sqlite" below.
  // A bare "--sql=" leaves an empty dialect, which is refused.
  std::string dialect = word == "--sql" ? "postgresql" : word.substr(6);
  for (char& c : dialect)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (dialect != "postgresql" && dialect != "sqlite") {
    SAY_LINE(console, "ERROR: Unknown SQL dialect " + word.substr(6) +
                          " (--sql=postgresql or --sql=sqlite)");
    SAY_LINE(console);
    SHOW_SYNTA(console, exit_code::kArguments);
  }
  // Stored in lower case because MAIN compares it with "sqlite" exactly and takes any other value
  // as PostgreSQL.
  state.CSQL = dialect;
}

}  // namespace

void PARSE_PARM(table::RunState& state, std::vector<std::string>& tables,
                platform::Console& console, platform::FileSystem& files,
                const std::optional<std::string>& CPARM) {
  if (!CPARM) return;
  const std::string& word = *CPARM;
  // The long options must come before the letter test, where their second character "-" would
  // match no letter. Unlike the letters, they are case-sensitive.
  if (word == "--json") {
    state.LJSON = true;
    return;
  }
  if (word.starts_with("--encoding=")) {
    encoding_option(state, console, word.substr(std::string_view("--encoding=").size()));
    return;
  }
  if (word == "--recursive") {
    state.LRECURSIVE = true;
    return;
  }
  if (word == "--check") {
    state.LCHECK = true;
    return;
  }
  if (word == "--diff") {
    state.LDIFF = true;
    return;
  }
  if (word == "--sql" || word.starts_with("--sql=")) {
    sql_option(state, console, word);
    return;
  }
  if (word == "--cp437") {
    // This option and /u each clear the other's flag, so the later of the two words wins.
    state.LCP437 = true;
    state.LTEXT_FORM = false;
    return;
  }
  std::string CCHAR = word.substr(0, 1);
  // With no such table path, "/orders" is read as /o with the list file "rders".
  if (CCHAR == "-" || (CCHAR == "/" && !names_table_path(word, files))) {
    // A lone "-" gives an empty letter, which matches no branch and ends as an unknown option.
    CCHAR = base::upper_ascii(word.size() > 1 ? word.substr(1, 1) : std::string());
    if (CCHAR == "O") {
      // A bare /o stores an empty string, which is not the same as no value: MAIN then still uses
      // one destination for all tables.
      state.CLISTFILE = word.substr(2);
    } else if (CCHAR == "N") {
      state.CINDXSPEC = word.substr(2);
    } else if (CCHAR == "U") {
      state.LTEXT_FORM = true;
      state.LCP437 = false;
    } else if (CCHAR == "J") {
      state.LJSON = true;
    } else if (CCHAR == "R") {
      state.LRECURSIVE = true;
    } else if (CCHAR == "D" && word.size() == 2) {
      // The size test keeps a longer word such as "/data" from switching on a comparison; it is
      // refused as "/d".
      state.LDIFF = true;
    } else if (CCHAR == "E") {
      encoding_option(state, console, word.substr(2));
    } else {
      // A long option is named whole (up to its "="): its first two
      // characters, "--", would name none.
      const std::string shown =
          word.starts_with("--") ? word.substr(0, word.find('=')) : word.substr(0, 2);
      SAY_LINE(console, "ERROR: Unknown option " + shown);
      SAY_LINE(console);
      SHOW_SYNTA(console, exit_code::kArguments);
    }
    return;
  }
  tables.push_back(word);
}

void CHECK_FORMS(const table::RunState& state, platform::Console& console) {
  if (state.LDIFF && (state.CSQL || state.LCHECK)) {
    SAY_LINE(console, std::string("ERROR: --diff compares structures and ") +
                          (state.CSQL ? "--sql writes one" : "--check checks tables") +
                          "; give one of them");
    SAY_LINE(console);
    SHOW_SYNTA(console, exit_code::kArguments);
  }
  // --json with --diff passes both tests.
  if (!state.CSQL || !state.LJSON) return;
  SAY_LINE(console, "ERROR: --sql and --json write different forms; give one of them");
  SAY_LINE(console);
  SHOW_SYNTA(console, exit_code::kArguments);
}

void SHOW_SYNTA(platform::Console& console, int exit_code) {
  static constexpr const char* kLines[] = {
      "KORVIDE v1.1 - Database Structure Listing Utility",
      "Copyright (c) 2026 The KORVIDE authors",
      "",
      "  Syntax: KORVIDE <DBFname>[.DBF] [Options]",
      "   Where: <DBFname> = The name of the database to process",
      " Options: /o# = Name of file to write the database files",
      "                structure to. If not specified, the output",
      "                will be to \"<DBFname>.STR\". NOTE: any existing",
      "                file of the same name will be backed up",
      "                with a BAK extension. Output can also be",
      "                sent directly to a printer (i.e. /oPRN ).",
      "          /n# = Specification to use for searching for any",
      "                indexes to associate with the database file.",
      "                Defaults to <DBFname>.* and will search for",
      "                \"CDX\", \"IDX\", \"NTX\" indexes in that order.",
      "",
  };
  for (const char* line : kLines) SAY_LINE(console, line);
  // The caller picks the code: MAIN passes kDone when there were no words at all.
  END_RUN(exit_code);
}

}  // namespace korvide::run

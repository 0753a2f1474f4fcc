/*
 * Recognises the words that ask for help or the version and builds the text that answers them.
 * Nothing is printed here: info_request only classifies the words, and help_text and version_text
 * return whole strings for the caller to write. The help is fixed text except for the /n lines,
 * which index_file_lines builds from the index format table, so that a change to the table reaches
 * the help by itself.
 */
#include "run/help.h"

#include "table/index_format.h"

#ifndef KORVIDE_VERSION
#error "the build passes KORVIDE_VERSION, the project version"
#endif

namespace korvide::run {

namespace {

// The index formats in the order the search takes them, and the table's own
// files of the formats attached by their name, from the format table. Those
// belong to one driver: a search that finds the other driver's kind goes
// without them.
std::string index_file_lines() {
  std::string kinds;
  std::string by_name;
  std::string_view by_name_driver;
  for (const table::IndexFormat& format : table::index_formats()) {
    // The separator goes before each kind but the first, so no comma trails. The conversion to
    // std::string makes + join text, which two plain character pointers could not do.
    kinds += (kinds.empty() ? "" : ", ") + std::string(format.kind);
    if (format.attached_by_name) {
      // Extensions .AAA and .BBB would give "TABLE.AAA and TABLE.BBB"; no dot is added here, so
      // the extension has to bring its own.
      by_name += (by_name.empty() ? "TABLE" : " and TABLE") + std::string(format.extension);
      // Each match overwrites the last, so the sentence built below holds only while the formats
      // attached by name share one driver.
      by_name_driver = format.driver;
    }
  }
  std::string other_driver;
  // A second pass is needed because the driver to compare with is settled only when the first has
  // seen the whole table.
  for (const table::IndexFormat& format : table::index_formats())
    if (format.driver != by_name_driver)
      other_driver += (other_driver.empty() ? "" : ", ") + std::string(format.kind);
  // The line breaks are fixed in the literals and the lists are not wrapped, so a longer table
  // makes these lines wider.
  return "  /nINDEXSPEC  find index files by this wildcard specification (TABLE.*); the\n"
         "               first kind found of " +
         kinds + " is read,\n               and " + by_name + " when there (not with " +
         other_driver + ")\n";
}

}  // namespace

// The earliest match wins wherever it stands: CUST --version --help gives Version. Words are
// compared whole and by case, so -H is not taken as -h.
InfoRequest info_request(const std::vector<std::string>& words) {
  for (const std::string& word : words) {
    if (word == "--help" || word == "-h" || word == "-?" || word == "/?") return InfoRequest::Help;
    if (word == "--version") return InfoRequest::Version;
  }
  return InfoRequest::None;
}

// The call to index_file_lines splits the literal in two; its result must end in LF, or the /u
// line would run on from it.
std::string help_text() {
  // The exit codes in this text are typed by hand, not taken from exit_code.h: a constant changed
  // there has to be changed here too.
  return "Usage: korvide TABLE... [/oLISTFILE] [/nINDEXSPEC] [/u|--cp437] [/j|--sql]\n"
         "               [--encoding=NAME] [-r] [--check]\n"
         "       korvide --diff OLD NEW [/oLISTFILE] [/nINDEXSPEC] [/u|--cp437] [/j]\n"
         "               [--encoding=NAME]\n"
         "       korvide --help | --version\n"
         "List the structure of DBF tables: record count and sizes, fields, index tags.\n"
         "Each TABLE goes to TABLE.STR beside it; an earlier one is kept as TABLE.Bak.\n"
         "A database container is listed as a table when named with .DBC.\n"
         "\n"
         "Options (\"-\" may stand for \"/\", the letter in either case):\n"
         "  /oLISTFILE   write the listings to LISTFILE (/o alone: to standard output)\n" +
         index_file_lines() +
         "  /u           write the listing as UTF-8 text with LF line ends\n"
         "  --cp437      standard output in code page 437 with CR LF, whatever the locale\n"
         "  /j, --json   write each table's structure as a line of JSON (standard output)\n"
         "  --sql[=DIALECT]  write one SQL script of CREATE TABLE and CREATE INDEX for\n"
         "               the tables (standard output); DIALECT postgresql (the default)\n"
         "               or sqlite\n"
         "  /eNAME, --encoding=NAME\n"
         "               read the names in the UTF-8 forms by this code page (cp1251,\n"
         "               866, GBK, UTF-8 ...), over a .cpg file and the header's mark\n"
         "  /d, --diff   compare two tables or two directories, OLD NEW: what differs\n"
         "               (not with --sql or --check)\n"
         "  -r, --recursive  a FOLDER word lists every .dbf file below it (byte order of\n"
         "               the path, names and folders beginning with . passed over) to\n"
         "               standard output, or to a /o file outside it; nothing is\n"
         "               written inside the folder\n"
         "  --check      also read the records: deleted records, a last record cut short;\n"
         "               exit code 5 when any table has a warning\n"
         "  -h, --help   show this help and exit\n"
         "  --version    show the version and exit\n"
         "\n"
         "On standard output (/o, /oPRN, /o/dev/stdout) the listing is UTF-8 text when\n"
         "the locale (LC_ALL, LC_CTYPE or LANG) is UTF-8, be it a terminal, a pipe or a\n"
         "file; otherwise code page 437, with a plain ASCII frame at a terminal. A list\n"
         "file is code page 437 unless /u is given.\n"
         "  korvide X /o | less            read the listing\n"
         "  korvide X                      write X.STR for the programs that read it\n"
         "  korvide X --cp437 /o | lpr     print it on a code page 437 printer\n"
         "\n"
         "Exit codes:\n"
         "  0  every table was listed (also --help, --version, and the usage screen\n"
         "     of a run without words)\n"
         "  1  the failure report ended a table's listing (Quit, or no input)\n"
         "  2  an error on the command line; nothing is done\n"
         "  3  a table file was not found\n"
         "  4  a table is held by another program\n"
         "  5  with --check: every table was listed, and one has a warning\n"
         "With several tables, the first table that failed gives the code, before 5;\n"
         "a failed table's ERROR goes to standard error and the run goes on.\n"
         "With --diff they are diff(1)'s: 0 alike, 1 different, 2 a command-line error\n"
         "or a table that cannot be read, 3 not found, 4 held.\n"
         "\n"
         "See korvide(1).\n";
}

// KORVIDE_VERSION must expand to a quoted string, as "1.2.3" giving "korvide 1.2.3"; the #error
// above only checks that it is defined.
std::string version_text() { return std::string("korvide ") + KORVIDE_VERSION + "\n"; }

}  // namespace korvide::run

// The listing's text form from the built program: with /u to a file, by
// itself on a pipe in a UTF-8 locale, and at a pseudo-terminal, where the
// locale also decides between the text form and the plain ASCII one; each
// compared byte for byte with the design's listing of the same table mapped
// through Python's cp437 codec (the last page shortened at a terminal).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "integration/program_world.h"
#include "support/dbf_builder.h"
#include "support/table_findings.h"

namespace korvide::testing::integration {
namespace {

// The locale variables in force, and the rest of the environment as the
// test runner has it.
std::vector<std::string> locale(const std::string& lc_all, const std::string& lc_ctype,
                                const std::string& lang) {
  return {"TZ=UTC0", "LC_ALL=" + lc_all, "LC_CTYPE=" + lc_ctype, "LANG=" + lang};
}

BinaryRun korvide_at(const TempDir& dir, const std::vector<std::string>& args,
                     const std::vector<std::string>& env, bool terminal) {
  BinaryRequest request;
  request.args = args;
  request.working_dir = dir.path();
  request.extra_env = env;
  request.stdout_terminal = terminal;
  return run_binary(request);
}

struct Table {
  const char* what;
  const char* folder;  // "" for the worked example, made here
  std::vector<std::string> files;
  std::string name;  // as given on the command line
};

const Table kTables[] = {
    {"the worked example", "", {}, "CUSTOMER"},
    {"a CDX of many tags",
     "codebase/CodeBaseServer2020/development/SpeedDemo/VER1",
     {"CB6DEMO.DBF", "CB6DEMO.CDX"},
     "CB6DEMO"},
    {"NTX indexes", "cashflow-app", {"PAGAS.DBF", "PAGAS.NTX"}, "PAGAS"},
    {"two columns", "infused-dbf/spec/fixtures", {"dbase_03.dbf"}, "dbase_03"},
};

void put(const TempDir& dir, const Table& table) {
  if (table.files.empty()) return put_worked_example_table(dir);
  copy_real(dir, table.folder, table.files);
  set_file_time(dir, table.files.front(), 1999, 3, 29, 16, 45);
}

TEST(TextFormRun, WithUToAFileAndToAPipe) {
  for (const Table& table : kTables) {
    SCOPED_TRACE(table.what);
    TempDir dir;
    put(dir, table);
    const std::vector<std::string> env = locale("", "", "C.UTF-8");
    // The second run keeps the first one's list file as the backup.
    ASSERT_EQ(korvide_at(dir, {table.name}, env, false).exit_code, 0);
    const BinaryRun with_u = korvide_at(dir, {table.name, "/u"}, env, false);
    ASSERT_EQ(with_u.exit_code, 0) << with_u.err;
    EXPECT_EQ(with_u.out, "");
    EXPECT_EQ(testing::without_table_findings(with_u.err), "");
    const std::string design = dir.read(table.name + ".Bak");
    ASSERT_EQ(design.back(), '\f');
    const std::string expected = reference_text_form(design);
    const std::string file = dir.read(table.name + ".STR");
    EXPECT_TRUE(file == expected) << first_difference(expected, file);

    const BinaryRun piped = korvide_at(dir, {"-U", table.name, "/o"}, locale("", "", ""), false);
    EXPECT_EQ(piped.exit_code, 0) << piped.err;
    EXPECT_TRUE(piped.out == expected) << first_difference(expected, piped.out);

    // A pipe speaks the locale by itself, and --cp437 keeps the design's.
    struct Pipe {
      const char* what;
      std::vector<std::string> env;
      std::vector<std::string> args;
      const std::string& out;
    };
    const Pipe pipes[] = {
        {"a UTF-8 locale", env, {table.name, "/o"}, expected},
        {"the C locale", locale("", "", "C"), {table.name, "/o"}, design},
        {"--cp437", env, {table.name, "--cp437", "/o"}, design},
        {"/dev/stdout", env, {table.name, "/o/dev/stdout"}, expected},
    };
    for (const Pipe& p : pipes) {
      SCOPED_TRACE(p.what);
      const BinaryRun run = korvide_at(dir, p.args, p.env, false);
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_TRUE(run.out == p.out) << first_difference(p.out, run.out);
    }
  }
}

TEST(TextFormRun, ManyTablesOnOneDestinationEachInTheTextForm) {
  TempDir dir;
  std::vector<std::string> names;
  std::string expected;
  std::string at_terminal_expected;  // each listing's last page shortened
  for (const Table& table : kTables) {
    put(dir, table);
    ASSERT_EQ(korvide_at(dir, {table.name}, locale("", "", ""), false).exit_code, 0);
    expected += reference_text_form(dir.read(table.name + ".STR"));
    at_terminal_expected += reference_text_form(listing_at_terminal(dir.read(table.name + ".STR")));
    names.push_back(table.name);
  }
  std::vector<std::string> with_u = names;
  with_u.insert(with_u.end(), {"/u", "/o"});
  const BinaryRun piped = korvide_at(dir, with_u, locale("", "", ""), false);
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_TRUE(piped.out == expected) << first_difference(expected, piped.out);

  std::vector<std::string> plain = names;
  plain.push_back("/o");
  const BinaryRun at_terminal = korvide_at(dir, plain, locale("", "", "C.UTF-8"), true);
  EXPECT_EQ(at_terminal.exit_code, 0) << at_terminal.err;
  EXPECT_TRUE(at_terminal.out == at_terminal_expected)
      << first_difference(at_terminal_expected, at_terminal.out);
}

TEST(TextFormRun, AtATerminalTheLocaleDecides) {
  enum Form { Text, Plain, Design };
  struct Case {
    const char* what;
    std::vector<std::string> env;
    std::vector<std::string> args;
    Form form;
  };
  const std::vector<std::string> listing = {"CUSTOMER", "/o"};
  const Case cases[] = {
      {"LANG in UTF-8", locale("", "", "C.UTF-8"), listing, Text},
      {"LC_ALL in utf8", locale("en_US.utf8", "C", "C"), listing, Text},
      {"LC_CTYPE before LANG", locale("", "C.UTF-8", "C"), listing, Text},
      {"LC_ALL=C over a UTF-8 LANG", locale("C", "", "C.UTF-8"), listing, Plain},
      {"no locale at all", locale("", "", ""), listing, Plain},
      {"a Latin-1 locale", locale("", "", "de_DE.ISO-8859-1"), listing, Plain},
      {"--cp437 in a UTF-8 locale",
       locale("", "", "C.UTF-8"),
       {"CUSTOMER", "/o", "--cp437"},
       Design},
  };
  TempDir dir;
  put_worked_example_table(dir);
  ASSERT_EQ(korvide_at(dir, {"CUSTOMER"}, locale("", "", ""), false).exit_code, 0);
  const std::string design = dir.read("CUSTOMER.STR");
  const std::string shortened = listing_at_terminal(design);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const BinaryRun run = korvide_at(dir, c.args, c.env, true);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The design's last line ends in the form feed's column: the run ends it.
    const std::string expected = c.form == Text    ? reference_text_form(shortened)
                                 : c.form == Plain ? reference_plain_form(shortened)
                                                   : shortened + "\n";
    EXPECT_TRUE(run.out == expected) << first_difference(expected, run.out);

    // The list file keeps the design's bytes at any terminal.
    const BinaryRun to_file = korvide_at(dir, {"CUSTOMER"}, c.env, true);
    EXPECT_EQ(to_file.exit_code, 0) << to_file.err;
    EXPECT_EQ(to_file.out, "");
    EXPECT_TRUE(dir.read("CUSTOMER.STR") == design);
  }
}

TEST(TextFormRun, ControlBytesInAFieldNameReachNoTerminal) {
  TempDir dir;
  DbfBuilder dbf;
  // A name that would clear the screen, one that would ring the bell and
  // delete lines, one that would set the window title. The table layer
  // hands names out in upper case.
  dbf.field("\x1B[2J\x1B[H", 'C', 4).field("\a\x1B[31MRED", 'N', 5, 2).field("\x1B]0;X\a", 'L', 1);
  dbf.write(dir.path() + "/CTRL.DBF");
  ASSERT_EQ(korvide_at(dir, {"CTRL"}, locale("", "", ""), false).exit_code, 0);
  const std::string design = dir.read("CTRL.STR");
  ASSERT_NE(design.find("\a\x1B[31MRED"), std::string::npos);

  const BinaryRun run = korvide_at(dir, {"CTRL", "/o"}, locale("", "", "C.UTF-8"), true);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string expected = reference_text_form(listing_at_terminal(design));
  EXPECT_TRUE(run.out == expected) << first_difference(expected, run.out);
  EXPECT_NE(run.out.find("\u2022\u2190[31MRED"), std::string::npos);

  // In the plain form and in the design's bytes a control byte of a file is
  // "?" at a terminal; the listing's own CR, LF and FF stay.
  const BinaryRun plain = korvide_at(dir, {"CTRL", "/o"}, locale("", "", "C"), true);
  const BinaryRun cp437 =
      korvide_at(dir, {"CTRL", "/o", "--cp437"}, locale("", "", "C.UTF-8"), true);
  EXPECT_NE(plain.out.find("??[31MRED"), std::string::npos);
  EXPECT_NE(cp437.out.find("??[31MRED"), std::string::npos);
  EXPECT_NE(cp437.out.find("\xBA   2  ??[31MRED  Number"), std::string::npos);
  for (const BinaryRun* r : {&run, &plain, &cp437}) {
    EXPECT_EQ(r->exit_code, 0) << r->err;
    for (const char c : r->out) {
      const auto byte = static_cast<unsigned char>(c);
      const bool own = c == '\n' || c == '\f' || (c == '\r' && r == &cp437);
      ASSERT_FALSE((byte < 0x20 && !own) || byte == 0x7F)
          << "control byte " << static_cast<int>(byte) << " reached the terminal";
    }
  }
}

}  // namespace
}  // namespace korvide::testing::integration

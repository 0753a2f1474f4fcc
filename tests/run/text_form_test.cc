// When the listing takes its text form and where it then goes: the program
// on the in-memory platform, its standard output a terminal, a pipe or a
// file, in one locale or another.
#include "run/text_form.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/cdx_builder.h"
#include "support/cp437.h"
#include "support/dbf_builder.h"
#include "support/expected_listing.h"
#include "support/listing_cases.h"
#include "support/program_world.h"

namespace korvide::run {
namespace {

using Variables = std::map<std::string, std::string>;

TEST(TextForm, TheFirstLocaleVariableSetAndNotEmptyDecides) {
  struct Case {
    Variables set;
    bool utf8;
  };
  const Case cases[] = {
      {{}, false},
      {{{"LANG", "C.UTF-8"}}, true},
      {{{"LANG", "en_US.utf8"}}, true},
      {{{"LANG", "de_DE.Utf-8@euro"}}, true},
      {{{"LANG", "UTF-8"}}, true},
      {{{"LANG", "en_US.ISO-8859-1"}}, false},
      {{{"LANG", "en_US.UTF-16"}}, false},
      {{{"LANG", "C"}}, false},
      {{{"LANG", "POSIX"}}, false},
      {{{"LC_CTYPE", "C.UTF-8"}, {"LANG", "C"}}, true},
      {{{"LC_CTYPE", "C"}, {"LANG", "C.UTF-8"}}, false},
      {{{"LC_ALL", "C"}, {"LC_CTYPE", "C.UTF-8"}, {"LANG", "C.UTF-8"}}, false},
      {{{"LC_ALL", "en_GB.UTF-8"}, {"LC_CTYPE", "C"}}, true},
      // Set but empty counts as not set.
      {{{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "C.UTF-8"}}, true},
      {{{"LC_ALL", ""}, {"LANG", ""}}, false},
      // Other variables do not count.
      {{{"LC_MESSAGES", "C.UTF-8"}, {"LANGUAGE", "en.UTF-8"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.set));
    platform::MemoryEnvironment environment;
    for (const auto& [name, value] : c.set) environment.set(name, value);
    EXPECT_EQ(utf8_locale(environment), c.utf8);
  }
}

void put_worked_example(testing::MemoryFileSystem& files) {
  const testing::TableFixture table = testing::cases::customer();
  files.put("CUSTOMER.DBF", table.dbf.bytes());
  testing::CdxBuilder cdx;
  for (const testing::Tag& tag : table.tags) cdx.tag(tag.name, tag.key);
  files.put("CUSTOMER.CDX", cdx.build());
  files.put_directory("/dev");
}

// Standard output speaks the locale, whatever it is; a terminal that does
// not speak UTF-8 gets the plain form; --cp437 asks for the design's bytes;
// a list file keeps them unless /u is given. At a terminal the last page is
// short, and the run ends a last line the listing left open.
TEST(TextForm, StandardOutputSpeaksTheLocaleAndAListFileKeepsTheDesign) {
  using platform::StreamKind;
  enum Form { Design, Text, Plain };
  struct Case {
    const char* what;
    std::vector<std::string> words;
    StreamKind printer;
    Variables set;
    std::string destination;  // "" for standard output, else the file
    Form form;
  };
  const Variables utf8 = {{"LANG", "C.UTF-8"}};
  const Variables c_locale = {{"LANG", "C"}};
  const Case cases[] = {
      {"a UTF-8 terminal", {"CUSTOMER", "/o"}, StreamKind::Terminal, utf8, "", Text},
      {"the printer device",
       {"CUSTOMER", "/oPRN"},
       StreamKind::Terminal,
       {{"LC_ALL", "en_US.utf8"}},
       "",
       Text},
      {"a pipe", {"CUSTOMER", "/o"}, StreamKind::Pipe, utf8, "", Text},
      {"a file as standard output", {"CUSTOMER", "/o"}, StreamKind::RegularFile, utf8, "", Text},
      {"a device as standard output", {"CUSTOMER", "/o"}, StreamKind::Device, utf8, "", Text},
      {"/o/dev/stdout", {"CUSTOMER", "/o/dev/stdout"}, StreamKind::Pipe, utf8, "", Text},
      {"/o/dev/fd/1 at a terminal in C",
       {"CUSTOMER", "/o/dev/fd/1"},
       StreamKind::Terminal,
       c_locale,
       "",
       Plain},
      {"a terminal of no locale", {"CUSTOMER", "/o"}, StreamKind::Terminal, {}, "", Plain},
      {"a terminal in the C locale",
       {"CUSTOMER", "/o"},
       StreamKind::Terminal,
       {{"LC_ALL", "C"}, {"LANG", "C.UTF-8"}},
       "",
       Plain},
      {"a pipe of no locale", {"CUSTOMER", "/o"}, StreamKind::Pipe, {}, "", Design},
      {"a file of the C locale", {"CUSTOMER", "/o"}, StreamKind::RegularFile, c_locale, "", Design},
      {"--cp437 to a pipe", {"CUSTOMER", "--cp437", "/o"}, StreamKind::Pipe, utf8, "", Design},
      {"--cp437 at a terminal",
       {"CUSTOMER", "/o", "--cp437"},
       StreamKind::Terminal,
       utf8,
       "",
       Design},
      {"/u after --cp437", {"--cp437", "CUSTOMER", "/o", "/u"}, StreamKind::Pipe, {}, "", Text},
      {"--cp437 after /u", {"/u", "CUSTOMER", "/o", "--cp437"}, StreamKind::Pipe, utf8, "", Design},
      {"/u at a terminal of no UTF-8",
       {"CUSTOMER", "/o", "/u"},
       StreamKind::Terminal,
       {},
       "",
       Text},
      {"the list file at a terminal",
       {"CUSTOMER"},
       StreamKind::Terminal,
       utf8,
       "CUSTOMER.STR",
       Design},
      {"a named list file from a pipe",
       {"CUSTOMER", "/oOUT.TXT"},
       StreamKind::Pipe,
       utf8,
       "OUT.TXT",
       Design},
      {"a serial port at a terminal",
       {"CUSTOMER", "/oCOM1"},
       StreamKind::Terminal,
       utf8,
       "/dev/ttyS0",
       Design},
      {"/u and the list file", {"CUSTOMER", "/u"}, StreamKind::Pipe, {}, "CUSTOMER.STR", Text},
      {"-U and a pipe", {"-U", "CUSTOMER", "/o"}, StreamKind::Pipe, {}, "", Text},
      {"/u and a named file",
       {"CUSTOMER", "/u", "/oOUT.TXT"},
       StreamKind::Terminal,
       {},
       "OUT.TXT",
       Text},
  };
  const std::vector<testing::ExpectedPage> pages = {testing::cases::worked_example_page()};
  const std::string design = testing::listing_bytes(pages);
  const std::string short_design = testing::listing_bytes(testing::last_page_at_terminal(pages));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ProgramWorld world;
    put_worked_example(world.files());
    world.files().put("/dev/ttyS0", "");  // a serial port is opened, never made
    for (const auto& [name, value] : c.set) world.environment().set(name, value);
    world.set_printer_kind(c.printer);
    ASSERT_EQ(world.run(c.words), 0) << world.console();
    EXPECT_EQ(world.console(), "");
    const bool at_terminal = c.printer == StreamKind::Terminal && c.destination.empty();
    const std::string& listing = at_terminal ? short_design : design;
    std::string expected = c.form == Text    ? testing::reference_text_form(listing)
                           : c.form == Plain ? testing::reference_plain_form(listing)
                                             : listing;
    // The design's last line ends at the form feed's column; at a terminal
    // the run ends it. The text forms end with a line end and the form feed.
    if (at_terminal && c.form == Design) expected += "\n";
    const std::string written =
        c.destination.empty() ? world.printer() : world.file(c.destination).value_or("(none)");
    EXPECT_TRUE(written == expected) << testing::first_difference(expected, written);
    if (!c.destination.empty()) {
      EXPECT_EQ(world.printer(), "");
    }
  }
}

TEST(TextForm, AListingSentToStandardOutputByDefaultFollowsTheLocaleToo) {
  // The list file cannot be made; Default sends the listing to standard
  // output, which at a UTF-8 terminal gets the text form.
  testing::ProgramWorld world;
  put_worked_example(world.files());
  world.environment().set("LANG", "C.UTF-8");
  world.set_printer_kind(platform::StreamKind::Terminal);
  world.answer("D");
  ASSERT_EQ(world.run({"CUSTOMER", "/oNODIR/OUT.TXT"}), 0) << world.console();
  const std::string design = testing::listing_bytes(
      testing::last_page_at_terminal({testing::cases::worked_example_page()}));
  const std::string expected = testing::reference_text_form(design);
  EXPECT_TRUE(world.printer() == expected) << testing::first_difference(expected, world.printer());
}

TEST(TextForm, ControlBytesFromTheFilesAreDrawnAndNoneReachesTheOutput) {
  // Every text the listing takes from the files: the alias (from the file
  // name), field names, a tag name, a key expression.
  testing::DbfBuilder dbf;
  dbf.field("A\x1B[2J", 'C', 4).field("B\x07\x7F", 'N', 3).field("C\x1A\x01\x1F", 'D', 8);
  testing::CdxBuilder cdx;
  cdx.tag("T\x1B]0;X", "A\x1B[2J+B\x07");
  const std::string name = "T\x01\x1Bz";
  const auto run = [&](const std::vector<std::string>& words) {
    testing::ProgramWorld world;
    world.files().put(name + ".DBF", dbf.bytes());
    world.files().put(name + ".CDX", cdx.build());
    EXPECT_EQ(world.run(words), 0) << world.console();
    return world.file("LIST.TXT").value_or("(none)");
  };
  const std::string design = run({name, "/oLIST.TXT"});
  const std::string text = run({name, "/oLIST.TXT", "/u"});
  for (const char* piece :
       {"A\x1B[2J", "B\x07\x7F", "C\x1A\x01\x1F", "T\x1B]0;X", "T\x01\x1BZ.DBF"}) {
    EXPECT_NE(design.find(piece), std::string::npos) << "not in the listing: " << piece;
  }
  const std::string expected = testing::reference_text_form(design);
  EXPECT_TRUE(text == expected) << testing::first_difference(expected, text);
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_FALSE((byte < 0x20 && c != '\n' && c != '\f') || byte == 0x7F)
        << "control byte " << static_cast<int>(byte) << " in the text form";
  }
}

}  // namespace
}  // namespace korvide::run

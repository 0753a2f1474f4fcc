/*
 * Checks how a typed list file name becomes the name to open and how that name picks a file, the
 * printer or a serial port. The functions under test are called on plain strings, and no file is
 * opened. Resolving comes first: the destination is judged from the resolved name, as the last
 * test does. Extension and split are tested on their own, because they cut at different periods.
 */
#include "output/list_file_name.h"

#include <gtest/gtest.h>

#include <string>

namespace korvide::output {
namespace {

TEST(ResolveListFileName, NamingTable) {
  const std::string deep = "/tmp/" + std::string(200, 'd') + "/";
  struct Case {
    std::string given;
    std::string resolved;
  };
  // Only the part after the last separator decides. Without a period there it gains ".PRN", a
  // final period is dropped, and otherwise the name stays as typed. The empty name, "." and ".."
  // are exceptions and come back unchanged.
  const Case cases[] = {
      {"REPORT", "REPORT.PRN"},
      {"report", "report.PRN"},
      {"REPORT.TXT", "REPORT.TXT"},
      {"REPORT.", "REPORT"},
      {"CUST.STR", "CUST.STR"},
      {"A.B.C", "A.B.C"},
      {"PRN", "PRN.PRN"},
      {"DATA.OLD\\CUST", "DATA.OLD\\CUST.PRN"},  // a period in a directory is no extension
      {"DATA.OLD/CUST.STR", "DATA.OLD/CUST.STR"},
      {"..\\CUST.STR", "..\\CUST.STR"},
      {"../out/LIST", "../out/LIST.PRN"},
      {"A\\B/C.TXT", "A\\B/C.TXT"},
      {"A/B.D\\C", "A/B.D\\C.PRN"},
      {"C:\\LISTS\\CUST.STR", "C:\\LISTS\\CUST.STR"},
      {"C:CUST", "C:CUST.PRN"},
      {"", ""},
      {".", "."},
      {"..", ".."},
      // Names are used whole: no cut at 63 characters, to 16 characters of
      // file name or 3 of extension, at a blank or at a period.
      {"REPORT.LISTING", "REPORT.LISTING"},
      {"A.B.CDE", "A.B.CDE"},
      {"student.json", "student.json"},
      {"student_structure_listing.txt", "student_structure_listing.txt"},
      {"customer_orders_2024.STR", "customer_orders_2024.STR"},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST.PRN"},
      {deep + "CUST.STR", deep + "CUST.STR"},
      {deep + "REPORT", deep + "REPORT.PRN"},
      {"OUT FILE.TXT", "OUT FILE.TXT"},
      {"my listing", "my listing.PRN"},
      {" OUT", " OUT.PRN"},
      {"sales.2024.", "sales.2024"},  // only the final period goes
      {"/tmp/x/REPORT.LISTING", "/tmp/x/REPORT.LISTING"},
  };
  for (const Case& c : cases) {
    // The quotes make an empty name or a leading blank visible in a failure message.
    EXPECT_EQ(resolve_list_file_name(c.given), c.resolved) << '"' << c.given << '"';
  }
}

// The result includes its period and is empty when the file name part has none. A name that starts
// with its only period, such as ".hidden", is all extension.
TEST(LastExtension, AfterTheLastPeriodOfTheFileNamePart) {
  const std::pair<const char*, const char*> cases[] = {
      {"CUST.STR", ".STR"},     {"sales.2024.STR", ".STR"}, {"A.B.C", ".C"},
      {"REPORT", ""},           {"DATA.OLD/CUST", ""},      {"DATA.OLD\\CUST.X", ".X"},
      {"my table.dbf", ".dbf"}, {".hidden", ".hidden"},
  };
  for (const auto& [name, extension] : cases) EXPECT_EQ(last_extension(name), extension) << name;
}

// The base ends at the first period of the file name part, so "A.B.C" gives "A" and ".B.C", where
// last_extension gives ".C". The prefix keeps its closing separator or drive colon, so the three
// parts joined give the name back.
TEST(SplitListFileName, PrefixBaseAndExtension) {
  struct Case {
    const char* name;
    const char* prefix;
    const char* base;
    const char* extension;
  };
  const Case cases[] = {
      {"CUST.STR", "", "CUST", ".STR"},
      {"DATA.OLD\\CUST.STR", "DATA.OLD\\", "CUST", ".STR"},
      {"..\\CUST.STR", "..\\", "CUST", ".STR"},
      {"C:\\LISTS\\CUST.STR", "C:\\LISTS\\", "CUST", ".STR"},
      {"C:CUST.STR", "C:", "CUST", ".STR"},
      {"A.B.C", "", "A", ".B.C"},
      {"REPORT", "", "REPORT", ""},
      {"x/y\\", "x/y\\", "", ""},
  };
  for (const Case& c : cases) {
    const ListFileParts parts = split_list_file_name(c.name);
    EXPECT_EQ(parts.prefix, c.prefix) << c.name;
    EXPECT_EQ(parts.base, c.base) << c.name;
    EXPECT_EQ(parts.extension, c.extension) << c.name;
  }
}

// The whole base must match, so "PRNX" and "LPT" are files, and a device name used as a directory
// does not count.
TEST(ListDestination, DeviceBaseNamesInAnyCaseExtensionOrDirectory) {
  struct Case {
    const char* typed;
    ListDestination destination;
  };
  const Case cases[] = {
      {"PRN", ListDestination::Printer},
      {"prn", ListDestination::Printer},
      {"Lpt1", ListDestination::Printer},
      {"LPT2.TXT", ListDestination::Printer},
      {"out/PRN", ListDestination::Printer},
      {"C:\\x.y\\lpt1.", ListDestination::Printer},
      {"COM1", ListDestination::Serial1},
      {"com2.lst", ListDestination::Serial2},
      {"LPT3", ListDestination::File},
      {"CON", ListDestination::File},
      {"LPT", ListDestination::File},
      {"COM", ListDestination::File},
      {"P", ListDestination::File},
      {"1", ListDestination::File},
      {"PRNX", ListDestination::File},
      {"PRN:", ListDestination::File},
      {"PRN.DIR\\OUT", ListDestination::File},
  };
  for (const Case& c : cases) {
    // "PRN" becomes "PRN.PRN" here and must still reach the printer, so the added extension may
    // not hide the device.
    const std::string resolved = resolve_list_file_name(c.typed);
    EXPECT_EQ(destination_of(resolved), c.destination) << c.typed;
    EXPECT_EQ(is_device_name(resolved), c.destination != ListDestination::File) << c.typed;
  }
}

}  // namespace
}  // namespace korvide::output

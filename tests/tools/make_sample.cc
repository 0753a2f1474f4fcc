// Writes the bundled sample table, examples/CUSTOMER.DBF with its structural
// index examples/CUSTOMER.CDX: five fields, 1,234 made-up customers, and
// the tags CUSTNO and NAME. The table file's modification time is set to
// 15 March 1996 14:05:32 local time, the date the README's listing shows.
//
//   korvide_make_sample <directory>
#include <sys/stat.h>
#include <utime.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "support/cdx_builder.h"
#include "support/dbf_builder.h"

namespace {

using korvide::testing::CdxBuilder;
using korvide::testing::DbfBuilder;

constexpr int kCustomers = 1234;
// 32 + 5 * 32 + 1 + 1 = 194. The builder is given this length and table_bytes counts record
// offsets from it, so a sixth field would need 32 more.
constexpr std::size_t kHeaderLength = 194;  // 32 + 5 descriptors + terminator + one pad byte
// 1 + 6 + 30 + 10 + 8 + 1 = 56; must change together with the field list in table_bytes.
constexpr std::size_t kRecordLength = 56;   // deletion flag + 6 + 30 + 10 + 8 + 1

// Each string is stored at its full field width, blanks included, because table_bytes joins them
// without padding.
struct Customer {
  std::string custno;   // C 6
  std::string name;     // C 30
  std::string balance;  // N 10.2
  std::string since;    // D 8, YYYYMMDD
  char active;          // L 1
};

// Also cuts a text longer than width, so the result is exactly width bytes either way.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

std::string upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Made-up but varied customers, the same on every run.
std::vector<Customer> customers() {
  static const char* const kFirst[] = {"Anna", "Bruno", "Clara", "David", "Elena", "Felix", "Greta",
                                       "Hugo", "Irene", "Jonas", "Karin", "Lukas", "Maria", "Nils",
                                       "Olga", "Paul",  "Rosa",  "Simon", "Tilda", "Viktor"};
  static const char* const kLast[] = {"Adler",   "Berger", "Castell",  "Dorn",    "Eckert",
                                      "Falk",    "Gruber", "Hartmann", "Imhof",   "Jansen",
                                      "Keller",  "Lorenz", "Moser",    "Neumann", "Ortner",
                                      "Pfister", "Quast",  "Roth",     "Stein",   "Weber"};
  std::vector<Customer> out;
  unsigned seed = 1996;
  for (int i = 1; i <= kCustomers; ++i) {
    // Unsigned arithmetic wraps on overflow, which this generator relies on. Its lowest bits
    // repeat after very few steps, so the shift below drops eight of them.
    seed = seed * 1103515245u + 12345u;
    const unsigned r = seed >> 8;
    Customer c;
    char text[32];
    std::snprintf(text, sizeof text, "C%05d", i);
    c.custno = text;
    // All the fields are cut from the one number r. With r = 47: first name 7 and last name 2 give
    // "Hugo Castell", the balance is 0.47, the date 19850716 and the flag T.
    c.name = padded(std::string(kFirst[r % 20]) + " " + kLast[(r / 20) % 20], 30);
    std::snprintf(text, sizeof text, "%10.2f", static_cast<double>(r % 2000000) / 100.0);
    c.balance = text;
    // Days stop at 28, so every month and year gives a real date; years run from 1985 to 1995.
    std::snprintf(text, sizeof text, "%04u%02u%02u", 1985 + (r / 400) % 11, 1 + (r / 7) % 12,
                  1 + (r / 3) % 28);
    c.since = text;
    c.active = (r % 5 == 0) ? 'F' : 'T';
    out.push_back(c);
  }
  return out;
}

std::string table_bytes(const std::vector<Customer>& all) {
  std::string bytes = DbfBuilder()
                          .field("CUSTNO", 'C', 6)
                          .field("NAME", 'C', 30)
                          .field("BALANCE", 'N', 10, 2)
                          .field("SINCE", 'D', 8)
                          .field("ACTIVE", 'L', 1)
                          .header_length(kHeaderLength)
                          .records(kCustomers)
                          .bytes();
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Customer& c = all[i];
    // The leading blank is the deletion flag of a live record.
    const std::string record = " " + c.custno + c.name + c.balance + c.since + c.active;
    // Overwrites exactly as many bytes as it puts in, so later records keep their places: record 0
    // starts at byte 194, record 1 at 250.
    bytes.replace(kHeaderLength + i * kRecordLength, kRecordLength, record);
  }
  return bytes;
}

std::string index_bytes(const std::vector<Customer>& all) {
  std::vector<std::string> custno, name;
  for (const Customer& c : all) {
    custno.push_back(c.custno);
    // Keys must hold what the tag's expression UPPER(NAME) yields, not the name as stored in the
    // table.
    name.push_back(upper(c.name));
  }
  return CdxBuilder()
      .tag("CUSTNO", "CUSTNO")
      .values(custno, 6)
      .tag("NAME", "UPPER(NAME)")
      .values(name, 30)
      .build();
}

bool write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The listing shows the table file's own time; this one is the README's.
bool set_sample_time(const std::string& path) {
  // tm counts years from 1900 and months from 0, so 2 is March; -1 for tm_isdst leaves daylight
  // saving for mktime to work out.
  std::tm when{};
  when.tm_year = 1996 - 1900;
  when.tm_mon = 2;
  when.tm_mday = 15;
  when.tm_hour = 14;
  when.tm_min = 5;
  when.tm_sec = 32;
  when.tm_isdst = -1;
  const std::time_t t = std::mktime(&when);
  if (t == static_cast<std::time_t>(-1)) return false;
  utimbuf times{t, t};
  return utime(path.c_str(), &times) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: korvide_make_sample <directory>\n";
    return 2;
  }
  const std::string dir = argv[1];
  // The result is not checked: a directory that already exists is fine, and one that could not be
  // made shows up when the files fail to open. Missing parent directories are not created.
  mkdir(dir.c_str(), 0777);
  const std::vector<Customer> all = customers();
  const std::string dbf = dir + "/CUSTOMER.DBF";
  const std::string cdx = dir + "/CUSTOMER.CDX";
  if (!write_file(dbf, table_bytes(all)) || !write_file(cdx, index_bytes(all))) {
    std::cerr << "korvide_make_sample: cannot write to " << dir << "\n";
    return 1;
  }
  // Has to come after the table is written, since writing would set the modification time to now.
  if (!set_sample_time(dbf)) {
    std::cerr << "korvide_make_sample: cannot set the time of " << dbf << "\n";
    return 1;
  }
  std::cout << dbf << "\n" << cdx << "\n";
  return 0;
}

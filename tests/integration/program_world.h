// The built program run on files in a scratch directory: real tables copied
// there at test time from the shared real-world folder (never into the
// project), the table file's time set and the time zone fixed, so that a
// whole list file can be compared byte for byte.
#pragma once

#include <gtest/gtest.h>
#include <utime.h>

#include <ctime>
#include <string>
#include <vector>

#include "support/cdx_builder.h"
#include "support/cp437.h"
#include "support/expected_listing.h"
#include "support/listing_cases.h"
#include "support/paths.h"
#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace korvide::testing::integration {

// Copies `folder`/`name` of the real-world files to `dir`/`name`, name kept
// in its own letter case.
inline void copy_real(const TempDir& dir, const std::string& folder,
                      const std::vector<std::string>& names) {
  for (const std::string& name : names)
    dir.write(name, read_host_file(realworld(folder + "/" + name)));
}

// Sets the modification time of `dir`/`name`, read as UTC.
inline void set_file_time(const TempDir& dir, const std::string& name, int year, int month, int day,
                          int hour, int minute) {
  std::tm when{};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  const std::time_t t = timegm(&when);
  utimbuf times{t, t};
  ASSERT_EQ(::utime((dir.path() + "/" + name).c_str(), &times), 0) << name;
}

// The program in `dir` with the time zone fixed at UTC; `input` answers
// the failure report, one line per question.
inline BinaryRun korvide_in(const TempDir& dir, const std::vector<std::string>& args,
                            const std::string& input = "") {
  BinaryRequest request;
  request.args = args;
  request.input = input;
  request.working_dir = dir.path();
  request.extra_env = {"TZ=UTC0"};
  return run_binary(request);
}

// The table of the worked example (alias CUSTOMER, a structural CDX with
// CUSTNO and NAME) dated as there, so that its listing is the worked page.
inline void put_worked_example_table(const TempDir& dir) {
  const TableFixture fixture = cases::customer();
  dir.write("CUSTOMER.DBF", fixture.dbf.bytes());
  CdxBuilder cdx;
  for (const Tag& tag : fixture.tags) cdx.tag(tag.name, tag.key);
  dir.write("CUSTOMER.CDX", cdx.build());
  set_file_time(dir, "CUSTOMER.DBF", 1996, 3, 15, 14, 5);
}

// The date row of a page top: the date at the left, the time at the right.
inline std::string date_row(const std::string& date, const std::string& time) {
  std::string inner = " " + date;
  inner += std::string(78 - inner.size() - time.size() - 1, ' ') + time + " ";
  return "║" + inner + "║";
}

// A single page in one column with its index section at the foot: the rows
// between the fields and the index section are empty framed rows.
inline ExpectedPage one_column_page(const std::string& title, const std::string& date,
                                    const std::string& summary,
                                    const std::vector<std::string>& fields,
                                    const std::vector<std::string>& orders) {
  using namespace rows;
  ExpectedPage page;
  page.row(title).row(date).row(kEmpty).row(summary).rows(kHeadOne).rows(fields);
  const int index_rows = orders.empty() ? 0 : static_cast<int>(orders.size()) + 4;
  page.row(kEmpty, 51 - static_cast<int>(fields.size()) - index_rows);
  if (!orders.empty()) page.rows(kIndexHeadOne).rows(orders).row(kEmpty);
  page.row(kBottomOne).row(page_number(1));
  EXPECT_EQ(page.lines().size(), 60u) << title;
  return page;
}

// The tag-name and key rows of a one-page listing's index section, in UTF-8.
inline std::vector<std::string> index_rows(const std::string& list_file) {
  const std::string utf8 = from_cp437(list_file);
  std::vector<std::string> found;
  std::size_t start = 0;
  bool inside = false;
  while (start < utf8.size()) {
    std::size_t end = utf8.find("\r\n", start);
    if (end == std::string::npos) end = utf8.size();
    const std::string row = utf8.substr(start, end - start);
    if (inside && row == rows::kEmpty) break;
    if (inside) found.push_back(row);
    if (row == rows::kIndexHeadOne[2]) inside = true;
    start = end + 2;
  }
  return found;
}

}  // namespace korvide::testing::integration

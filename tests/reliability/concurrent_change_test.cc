// Another program changes the table while the run goes on: between the
// open and the listing it appends records or cuts the file. The record
// count is taken from the file's length when the listing asks for it, so
// appended records are counted, and a file cut short never makes the count
// wrap around.
#include <gtest/gtest.h>

#include <limits>

#include "reliability/fixtures.h"
#include "support/table_findings.h"

namespace korvide::testing::reliability {
namespace {

// CUST with its CDX and `records` records after the header, then the
// end-of-file byte.
WorldSetup with_records(std::uint32_t records) {
  return [records](MemoryFileSystem& files) {
    customers().records(records).put(files, "CUST");
    files.put("CUST.CDX", customer_cdx());
  };
}

const std::size_t kHeader = header_length_of(customers());
const std::size_t kRecord = record_length_of(customers());

TEST(ConcurrentChange, RecordsAppendedOrCutDuringTheRunAreCountedAsTheyAre) {
  struct Case {
    const char* what;
    std::size_t new_length;  // of CUST.DBF, set after the open
    std::uint32_t counted;
  } cases[] = {
      {"two records appended", kHeader + 5 * kRecord + 1, 5},
      {"half a record appended", kHeader + 3 * kRecord + 1 + 32, 3},
      {"a hundred records appended", kHeader + 103 * kRecord, 103},
      {"cut to one record", kHeader + kRecord, 1},
      {"cut to the header", kHeader, 0},
      {"cut into the header", kHeader - 1, 0},
      {"cut to nothing", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramWorld w;
    with_records(3)(w.files());
    bool changed = false;
    w.calls().before = [&](Call call, const std::string&) {
      if (call != Call::Create) return;
      // The table is open by now; the listing has not begun.
      w.files().resize("CUST.DBF", c.new_length);
      w.changed_by_another_program("CUST.DBF");
      changed = true;
    };
    EXPECT_EQ(w.run({"CUST"}), 0);
    ASSERT_TRUE(changed);
    EXPECT_EQ(w.console(), "");
    // The same listing as of a table that held that many records all along.
    EXPECT_TRUE(same_listing(undisturbed_listing(with_records(c.counted)), w.file("CUST.STR")));
    EXPECT_EQ(w.touched(kCustOwn), "");
  }
}

std::string summary_row(const std::string& listing) {
  const std::size_t at = listing.find("# of Records");
  if (at == std::string::npos) return "<no summary row>";
  return listing.substr(at, listing.find("\r\n", at) - at);
}

// A file far longer than a 32-bit count: the count stops at the largest
// one, which the summary line shows in full.
TEST(ConcurrentChange, ACountBeyondThirtyTwoBitsStopsAtTheLargest) {
  struct Case {
    std::uint64_t length;
    const char* shown;
  } cases[] = {
      {kHeader + 9'999'999ull * kRecord, "# of Records 9,999,999        Header Size"},
      {kHeader + 10'000'000ull * kRecord, "# of Records 10,000,000       Header Size"},
      {kHeader + (1ull << 32) * kRecord + 5, "# of Records 4,294,967,295    Header Size"},
      {std::numeric_limits<std::uint64_t>::max(), "# of Records 4,294,967,295    Header Size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    ProgramWorld w;
    with_records(3)(w.files());
    w.calls().on_open = [&](const std::string& name, std::unique_ptr<platform::File> file) {
      if (name != "CUST.DBF") return file;
      return std::unique_ptr<platform::File>(
          std::make_unique<ClaimedSizeFile>(std::move(file), c.length));
    };
    EXPECT_EQ(w.run({"CUST"}), 0);
    // The header's count and the length disagree: the finding says so.
    EXPECT_EQ(testing::without_table_findings(w.console()), "");
    EXPECT_TRUE(summary_row(w.file("CUST.STR").value_or("")).starts_with(c.shown))
        << summary_row(w.file("CUST.STR").value_or(""));
    EXPECT_EQ(w.touched(kCustOwn), "");
  }
}

}  // namespace
}  // namespace korvide::testing::reliability

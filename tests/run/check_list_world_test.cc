// The backup of an earlier listing on the POSIX file system (a fresh
// temporary directory) and on the in-memory one alike.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "failure/failure_report.h"
#include "output/list_file_name.h"
#include "output/print_device.h"
#include "run/check_list.h"
#include "run/list_file.h"
#include "support/earlier_output.h"
#include "support/file_world.h"
#include "support/memory_platform.h"
#include "table/table_files.h"

namespace korvide::run {
namespace {

using testing::FileWorld;

using testing::WorldKind;

// Holds one file world and runs the same steps whichever kind it is. Files are put and read by
// names relative to the world, while the code under test gets the name that world_->name() makes
// of them. The tests reach the backup in two ways: check_list calls CHECK_LIST alone, and
// write_listing goes through a complete run.
class BackupOnBothFileSystems : public ::testing::TestWithParam<WorldKind> {
 protected:
  void SetUp() override { world_ = GetParam().make(); }

  // The backup alone, as the run makes it once a listing is whole.
  void check_list(const std::string& relative) {
    const std::string resolved = output::resolve_list_file_name(world_->name(relative));
    // Device names are held back here, before CHECK_LIST sees them, which is why the PRN row
    // expects PRN.PRN to stay and no PRN.Bak to appear.
    if (!output::is_device_name(resolved)) CHECK_LIST(world_->files(), resolved, true);
  }

  // One run's listing, written and put in place as the program does.
  void write_listing(const std::string& relative, const std::string& listing) {
    // Console, input and printer belong to this one call, so the two checks at the end speak of
    // this run only. A notice about a backup that could not be made would show up on the console
    // and fail the test.
    testing::MemoryConsole console;
    testing::ScriptedInput input;
    testing::MemorySink printer;
    platform::Platform platform{world_->files(), console, input, printer};
    failure::FailureReport report(platform);
    output::PrintDevice device(platform, report);
    std::set<std::string> placed;
    InputIdentities inputs;
    ListFile list(platform, report, device, placed, false);
    device.DEVICE_SELECT("PRINT");
    list.LIST_FILE_OPEN(world_->name(relative),
                        [&]() -> const run::InputIdentities& { return inputs; });
    device.SAY_AT(0, 0, listing);
    device.hand_over();
    list.commit();
    EXPECT_EQ(console.bytes, "");
    EXPECT_EQ(printer.bytes, "");
  }

  std::unique_ptr<FileWorld> world_;
};

// Unlike a comparison of complete file sets, only the names listed in after are looked at, so a
// file that must be gone has to be named there without a value. The file W/keep is there to make
// the directory W exist, as a POSIX path through W/.. needs it.
TEST_P(BackupOnBothFileSystems, BackupTable) {
  using Files = std::map<std::string, std::optional<std::string>>;
  struct Case {
    const char* list_file;
    Files before;
    Files after;  // no value: the file must not be there
  };
  const Case cases[] = {
      {"CUST.STR",
       {{"CUST.STR", "old"}, {"CUST.Bak", testing::earlier_listing("older listing")}},
       {{"CUST.STR", std::nullopt}, {"CUST.Bak", "old"}}},
      {"OUT.TXT", {{"OUT.TXT", "old"}}, {{"OUT.TXT", std::nullopt}, {"OUT.Bak", "old"}}},
      {"REPORT",
       {{"REPORT", "mine"}, {"REPORT.PRN", "old"}},
       {{"REPORT", "mine"}, {"REPORT.PRN", std::nullopt}, {"REPORT.Bak", "old"}}},
      {"A.B.C",
       {{"A.B.C", "old"}, {"A.Bak", "mine"}},
       {{"A.B.C", std::nullopt}, {"A.B.Bak", "old"}, {"A.Bak", "mine"}}},
      {"DATA.OLD\\CUST.STR",
       {{"DATA.OLD/CUST.STR", "old"}, {"DATA.Bak", "unrelated"}},
       {{"DATA.OLD/CUST.STR", std::nullopt},
        {"DATA.OLD/CUST.Bak", "old"},
        {"DATA.Bak", "unrelated"}}},
      {"W/..\\CUST.STR",
       {{"W/keep", "w"}, {"CUST.STR", "old"}, {".Bak", "unrelated"}},
       {{"CUST.STR", std::nullopt}, {"CUST.Bak", "old"}, {".Bak", "unrelated"}}},
      {"PRN", {{"PRN.PRN", "x"}}, {{"PRN.PRN", "x"}, {"PRN.Bak", std::nullopt}}},
      {"com1", {{"com1.PRN", "x"}}, {{"com1.PRN", "x"}, {"com1.Bak", std::nullopt}}},
      {"LPT", {{"LPT.PRN", "old"}}, {{"LPT.PRN", std::nullopt}, {"LPT.Bak", "old"}}},
  };
  for (const Case& c : cases) {
    // Replaces the world from SetUp for each row, because CUST.STR, CUST.Bak and others come up in
    // several rows.
    world_ = GetParam().make();
    // Each file in before needs a value, as it is dereferenced without a test; a missing file is
    // expressed by leaving it out.
    for (const auto& [path, bytes] : c.before) world_->put(path, *bytes);
    check_list(c.list_file);
    for (const auto& [path, bytes] : c.after) {
      EXPECT_EQ(world_->contents(path), bytes) << c.list_file << ": " << path;
    }
  }
}

TEST_P(BackupOnBothFileSystems, ThirdRunReplacesTheOlderBackupAndLeavesTheTable) {
  world_->put("CUST.DBF", "table");
  world_->put("CUST.CDX", "index");
  // Listings begin with the frame's corner, so each older one gives way.
  for (const std::string& listing :
       {testing::earlier_listing("first"), testing::earlier_listing("second"),
        testing::earlier_listing("third")}) {
    // The third call is the one that matters: it finds "first" under CUST.Bak and has to recognise
    // it as an earlier listing. Otherwise "first" would stay there, and "second" would be
    // overwritten without a backup.
    write_listing("CUST.STR", listing);
  }
  EXPECT_EQ(world_->contents("CUST.STR"), testing::earlier_listing("third"));
  EXPECT_EQ(world_->contents("CUST.Bak"), testing::earlier_listing("second"));
  EXPECT_EQ(world_->contents("CUST.DBF"), "table");
  EXPECT_EQ(world_->contents("CUST.CDX"), "index");
}

// Runs each test above once for every kind that world_kinds() returns, with world_label giving the
// name shown for it.
INSTANTIATE_TEST_SUITE_P(Both, BackupOnBothFileSystems, ::testing::ValuesIn(testing::world_kinds()),
                         testing::world_label<::testing::TestParamInfo<WorldKind>>);

}  // namespace
}  // namespace korvide::run

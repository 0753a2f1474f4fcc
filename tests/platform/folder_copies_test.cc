#include "platform/folder_copies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/name_match.h"

namespace korvide::platform {
namespace {

// A folder large enough to be indexed once it has been asked a few times:
// the index must answer as a look at every name does, through the run's
// own creates, renames and erases (names that differ only in case
// included: the first in byte order wins).
TEST(FolderCopies, ABigFolderAnswersAsASmallOneThroughItsChanges) {
  for (int size : {3, 500}) {
    SCOPED_TRACE(size);
    FolderCopies copies(
        [size](const std::string&) {
          FolderCopies::Listing listing;
          for (int i = 0; i < size; ++i) listing.add("t" + std::to_string(i) + ".dbf", 8);
          listing.add("Cust.dbf", 8);
          listing.add("cust.DBF", 10);
          return listing;
        },
        [](const std::string&) {
          return FolderCopies::Identity{1, 1};
        });
    for (int ask = 0; ask < 10; ++ask) {
      EXPECT_EQ(copies.first_variant("d", "T2.DBF"), "t2.dbf");
      EXPECT_EQ(copies.first_variant("d", "CUST.DBF"), "Cust.dbf");
      EXPECT_EQ(copies.first_variant("d", "NONE.DBF"), std::nullopt);
    }
    copies.added("d/CUST.DBF", 8);  // sorts before both
    FolderCopies::Kind kind = 0;
    EXPECT_EQ(copies.first_variant("d", "cust.dbf", &kind), "CUST.DBF");
    EXPECT_EQ(kind, 8);
    copies.added("d/CUST.DBF", 4);  // made again: its kind changes
    EXPECT_EQ(copies.first_variant("d", "cust.dbf", &kind), "CUST.DBF");
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(copies.removed("d/CUST.DBF"), 4);
    EXPECT_EQ(copies.removed("d/Cust.dbf"), 8);
    EXPECT_EQ(copies.first_variant("d", "CUST.dbf", &kind), "cust.DBF");
    EXPECT_EQ(kind, 10);
    EXPECT_EQ(copies.removed("d/cust.DBF"), 10);
    EXPECT_EQ(copies.first_variant("d", "CUST.DBF"), std::nullopt);
    // A name taken away is in no listing of the folder, and one made again
    // under it (a list file's temporary name, its backup) is found again.
    int cust = 0;
    copies.each_name("d", [&](std::string_view name, FolderCopies::Kind) {
      if (base::equal_ignoring_case(name, "cust.dbf")) ++cust;
    });
    EXPECT_EQ(cust, 0);
    copies.added("d/t2.dbf", 8);  // already there: still one name
    EXPECT_EQ(copies.removed("d/t2.dbf"), 8);
    EXPECT_EQ(copies.first_variant("d", "T2.DBF"), std::nullopt);
    EXPECT_EQ(copies.removed("d/t2.dbf"), 0);
    copies.added("d/T2.DBF", 2);
    EXPECT_EQ(copies.first_variant("d", "t2.dbf", &kind), "T2.DBF");
    EXPECT_EQ(kind, 2);
    // Many new names at once: the index is built anew and still true.
    for (int i = 0; i < 3000; ++i) copies.added("d/new" + std::to_string(i), 8);
    EXPECT_EQ(copies.first_variant("d", "NEW150"), "new150");
    EXPECT_EQ(copies.first_variant("d", "NEW2999"), "new2999");
    EXPECT_EQ(copies.first_variant("d", "T1.DBF"), "t1.dbf");
    // A list file's round, many times over (its temporary name made, the
    // list file renamed to the backup, the backup erased, the temporary
    // file renamed into place): names taken away pile up in the index
    // until it is built anew, and no answer may see them.
    for (int round = 0; round < 3000; ++round) {
      copies.added("d/.T1.STR.tmp" + std::to_string(round), 8);
      if (round > 1) {
        EXPECT_EQ(copies.removed("d/T1.Bak"), 8);
      }
      if (round > 0) {
        EXPECT_EQ(copies.removed("d/T1.STR"), 8);
        copies.added("d/T1.Bak", 8);
      }
      EXPECT_EQ(copies.removed("d/.T1.STR.tmp" + std::to_string(round)), 8);
      copies.added("d/T1.STR", 8);
    }
    EXPECT_EQ(copies.first_variant("d", "t1.str"), "T1.STR");
    EXPECT_EQ(copies.first_variant("d", "t1.bak"), "T1.Bak");
    EXPECT_EQ(copies.first_variant("d", ".T1.STR.tmp5"), std::nullopt);
    EXPECT_EQ(
        copies.first_variants(
            "d", [](std::string_view name) { return base::wildcard_match("T1.*", name); }, "T1."),
        (std::vector<std::string>{"T1.Bak", "t1.dbf", "T1.STR"}));
    EXPECT_EQ(copies.reads(), 1u);
  }
}

// A search by wildcard gives the same names whether the folder is indexed
// (and searched from the pattern's first letters) or looked at whole.
TEST(FolderCopies, AWildcardSearchOfAnIndexedFolderFindsWhatALookAtEveryNameFinds) {
  auto listing = [](const std::string&) {
    FolderCopies::Listing listing;
    for (int i = 0; i < 300; ++i) listing.add("T" + std::to_string(i) + ".DBF", 8);
    for (const char* name : {"CUST", "cust.cdx", "CUST.CDX", "Cust.Idx", "CUSTOMER.DBF"})
      listing.add(name, 8);
    return listing;
  };
  auto identity = [](const std::string&) { return FolderCopies::Identity{1, 1}; };
  FolderCopies indexed(listing, identity);
  FolderCopies whole(listing, identity);
  for (int ask = 0; ask < 10; ++ask) indexed.first_variant("d", "T1.DBF");
  whole.first_variant("d", "T1.DBF");  // read, not yet indexed
  indexed.added("d/CUST.NTX", 8);
  whole.added("d/CUST.NTX", 8);
  indexed.removed("d/CUST.CDX");
  whole.removed("d/CUST.CDX");
  struct Case {
    const char* pattern;
    const char* prefix;
  };
  // From letters with a period (by the part before it), without one (in
  // order), and from none.
  for (const Case& c : {Case{"CUST.*", "CUST."}, Case{"cust.c*", "cust.c"}, Case{"T1.*", "T1."},
                        Case{"CUST.?DX", "CUST."}, Case{"T1*.DBF", "T1"}, Case{"cu?t.*", "cu"},
                        Case{"*.DBF", ""}}) {
    SCOPED_TRACE(c.pattern);
    auto wanted = [&](std::string_view name) { return base::wildcard_match(c.pattern, name); };
    const std::vector<std::string> found = indexed.first_variants("d", wanted, c.prefix);
    EXPECT_EQ(found, whole.first_variants("d", wanted));
    EXPECT_FALSE(found.empty());
  }
  EXPECT_EQ(
      indexed.first_variants(
          "d", [](std::string_view name) { return base::wildcard_match("CUST.*", name); }, "CUST."),
      (std::vector<std::string>{"CUST", "cust.cdx", "Cust.Idx", "CUST.NTX"}));
}

}  // namespace
}  // namespace korvide::platform

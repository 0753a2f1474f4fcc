#include "platform/folder_copies.h"

#include <gtest/gtest.h>

#include <string>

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
    // Many new names at once: the index is built anew and still true.
    for (int i = 0; i < 200; ++i) copies.added("d/new" + std::to_string(i), 8);
    EXPECT_EQ(copies.first_variant("d", "NEW150"), "new150");
    EXPECT_EQ(copies.first_variant("d", "T1.DBF"), "t1.dbf");
    EXPECT_EQ(copies.reads(), 1u);
  }
}

}  // namespace
}  // namespace korvide::platform

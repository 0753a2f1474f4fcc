// The format table's rules that no listing shows directly: which drivers
// exist, and where an order's name comes from.
#include "table/index_format.h"

#include <gtest/gtest.h>

namespace korvide::table {
namespace {

TEST(IndexFormat, DriversAreKnownByTheirIdentifiers) {
  EXPECT_TRUE(driver_rules("DBFCDX") && driver_rules("DBFNTX"));
  EXPECT_FALSE(driver_rules("DBFMDX"));
}

// Every driver a format names exists, and every driver attaches some format
// under its default extension: a row that named a driver no table opens
// with, or a driver left without a reader, would be found only by a user.
TEST(IndexFormat, EveryRowsDriverExistsAndReadsItsDefault) {
  for (const IndexFormat& format : index_formats()) {
    SCOPED_TRACE(format.kind);
    const DriverRules* driver = driver_rules(format.driver);
    ASSERT_TRUE(driver);
    bool has_default = false;
    for (const IndexFormat& other : index_formats())
      has_default |= other.driver == format.driver && other.extension == driver->default_extension;
    EXPECT_TRUE(has_default);
    EXPECT_TRUE(format.read);
    EXPECT_EQ(index_format(format.kind), &format);
  }
}

TEST(IndexFormat, OrderNames) {
  struct Case {
    const char* kind;
    const char* stored;
    const char* base;
    OrderName expected;
  } cases[] = {
      {"CDX", "BYNAME", "CUST", {"BYNAME", false}},
      {"IDX", "", "cust", {"CUST", true}},
      {"IDX", "", "averylongname", {"AVERYLONGN", true}},
      {"NTX", "", "orders", {"ORDERS", true}},
      {"NTX", "BYCODE", "ORDERS", {"BYCODE", false}},
      // A stored name that is the file's own is shown as the file's name.
      {"NTX", "ORDERS", "orders", {"ORDERS", true}},
      {"NTX", "orders", "orders", {"orders", false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + c.stored + " " + c.base);
    const OrderName got = order_name(*index_format(c.kind), c.stored, c.base);
    EXPECT_EQ(got.name, c.expected.name);
    EXPECT_EQ(got.after_file, c.expected.after_file);
  }
}

}  // namespace
}  // namespace korvide::table

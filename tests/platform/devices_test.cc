/*
 * Port numbers count from 1 but the host's ttyS devices from 0.
 */
#include "platform/devices.h"

#include <gtest/gtest.h>

namespace korvide::platform {
namespace {

TEST(SerialPorts, ComOneAndTwoAreTheFirstTwoSerialPortsOfTheHost) {
  EXPECT_EQ(serial_port_path(1), "/dev/ttyS0");
  EXPECT_EQ(serial_port_path(2), "/dev/ttyS1");
}

}  // namespace
}  // namespace korvide::platform

/*
 * Checks Transport over an EmulatedFtDriver that serves an untimed loopback device on a manual
 * clock. Because the device echoes what is written, each test writes bytes and then reads them
 * back, so it can check where read() places data in rxBuffer, how offsets and the buffer end limit
 * a read, and what error text a failed open, write, close or read leaves for takeError(). The
 * driver is declared before the transport so it exists when the transport is built on it. A last
 * test checks the status-code text table.
 */
#include "link/transport.h"

#include <gtest/gtest.h>

#include <memory>

#include "link/emulated_driver.h"
#include "pedal/uart_device.h"
#include "pedal/clock.h"

namespace marrowen {
namespace {

class TransportTest : public ::testing::Test {
 protected:
  pedal::ManualClock clock;
  EmulatedFtDriver driver;
  Transport transport{driver};
  // Untimed, so the echoed bytes can be read right after the write without advancing the clock.
  std::shared_ptr<pedal::LoopbackDevice> echo =
      std::make_shared<pedal::LoopbackDevice>(clock, /*timed=*/false);

  void openEcho() {
    driver.addDevice(echo, "MK3-0001");
    ASSERT_TRUE(transport.open("MK3-0001"));
  }
  void writeBytes(const std::vector<std::uint8_t>& bytes) { ASSERT_TRUE(transport.write(bytes)); }
};

// count starts at 7 so the test shows that it is overwritten with zero, and that finding no device
// is not an error.
TEST_F(TransportTest, NoDeviceCountsZeroSilently) {
  std::uint32_t count = 7;
  EXPECT_TRUE(transport.countDevices(count));
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(transport.hasError());
}

// The device is registered under 49 characters, and opening with 60 succeeds, so the serial is cut
// to its first 49 characters before the match.
TEST_F(TransportTest, SerialIsCutTo49CharactersAndEmptyOneIsPassedEmpty) {
  const std::string serial60(60, 'S');
  driver.addDevice(echo, std::string(49, 'S'));
  EXPECT_TRUE(transport.open(serial60));
  EXPECT_FALSE(transport.hasError());

  EXPECT_FALSE(transport.open(""));
  EXPECT_EQ(transport.takeError(), "The pedal could not be opened: no pedal was found.\n\nCheck that the pedal is switched on and its USB cable is plugged in at both ends, then click Scan and Connect. On Linux the port needs the editor's udev rule or your user in the dialout group. To try the editor without a pedal, start it with --demo.");
}

// read() with no offset always writes from index 0. After 10 bytes and then 4, indices 0 to 3 hold
// the new bytes, 4 to 9 keep the old ones, and index 10 is still zero.
TEST_F(TransportTest, ShorterReadOverwritesOnlyTheStartOfRxBuffer) {
  openEcho();
  writeBytes({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_EQ(transport.read(), 10u);
  writeBytes({20, 21, 22, 23});
  EXPECT_EQ(transport.read(), 4u);
  const std::vector<std::uint8_t> start(transport.rxBuffer.begin(), transport.rxBuffer.begin() + 11);
  EXPECT_EQ(start, (std::vector<std::uint8_t>{20, 21, 22, 23, 4, 5, 6, 7, 8, 9, 0}));
}

// read(3) places the second batch after the first three bytes. An empty queue gives 0 and still
// counts as a good read, leaving the buffer untouched.
TEST_F(TransportTest, ReadAtOffsetAppendsAndEmptyQueueReadsNothing) {
  openEcho();
  writeBytes({1, 2, 3});
  EXPECT_EQ(transport.read(0), 3u);
  writeBytes({4, 5});
  EXPECT_EQ(transport.read(3), 2u);
  const auto before = transport.rxBuffer;
  EXPECT_EQ(transport.read(), 0u);
  EXPECT_TRUE(transport.lastReadOk());
  EXPECT_EQ(transport.rxBuffer, before);
  EXPECT_EQ(std::vector<std::uint8_t>(before.begin(), before.begin() + 5),
            (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
}

// Four bytes are queued and the offset leaves room for two, so only 1 and 2 are read, into the
// last two slots. The rest stay queued, and read(0) then returns 3 and 4 at the start.
TEST_F(TransportTest, ReadIsCappedAtTheEndOfRxBuffer) {
  openEcho();
  writeBytes({1, 2, 3, 4});
  EXPECT_EQ(transport.read(kLinkBufferSize - 2), 2u);
  EXPECT_EQ(transport.read(0), 2u);
  EXPECT_EQ(transport.rxBuffer[0], 3);
  EXPECT_EQ(transport.rxBuffer[kLinkBufferSize - 1], 2);
}

TEST_F(TransportTest, FailingWriteShowsContextAndFails) {
  openEcho();
  // The injected error makes this write fail, and nothing reaches the device.
  driver.failNextWrite(FT_IO_ERROR);
  EXPECT_FALSE(transport.write(std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(transport.takeError(), "The connection to the pedal failed: the USB link reported an error.\n\nCheck the USB cable, then choose Disconnect, Scan and Connect.");
  EXPECT_TRUE(echo->received().empty());
}

TEST_F(TransportTest, SecondCloseShowsInvalidHandle) {
  openEcho();
  EXPECT_TRUE(transport.close());
  // Once closed there is no handle, so a second close fails with the not-connected text.
  EXPECT_FALSE(transport.close());
  EXPECT_EQ(transport.takeError(), "The connection to the pedal could not be closed: it is not connected.");
}

TEST_F(TransportTest, FailedReadIsReportedAndTold) {
  openEcho();
  // With the device unplugged, the read gives 0 bytes and lastReadOk() turns false.
  echo->unplug();
  EXPECT_EQ(transport.read(), 0u);
  EXPECT_FALSE(transport.lastReadOk());
  EXPECT_EQ(transport.takeError(), "The connection to the pedal failed: the USB link reported an error.\n\nCheck the USB cable, then choose Disconnect, Scan and Connect.");
}

TEST(DeviceStatusText, TextsOfTheStatusCodes) {
  EXPECT_EQ(deviceStatusText(1), " - Invalid handle...");
  EXPECT_EQ(deviceStatusText(8), " Device not opened for erase...");
  EXPECT_EQ(deviceStatusText(17), " - Other error ...");
}

}  // namespace
}  // namespace marrowen

#include "link/connection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "link/emulated_driver.h"
#include "pedal/emulated_pedal.h"
#include "pedal/flash_memory.h"
#include "pedal/stm32_bootloader.h"
#include "link_rig.h"

namespace marrowen {
namespace {

class RecordingView final : public ConnectionView {
 public:
  std::string deviceLabel() override { return label; }
  void setDeviceLabel(const std::string& text) override { label = text; }
  void appendToSerialMenu(const std::string& text) override { serialMenu += text; }
  void setEnabled(LinkControl control, bool on) override { enabled[control] = on; }
  void setPanelEnabled(bool on) override { panel = on; }
  void showMessage(const std::string& text) override { messages.push_back(text); }

  std::string label = "No device found";
  std::string serialMenu = "Device Serial: ";
  std::map<LinkControl, bool> enabled;
  std::optional<bool> panel;
  std::vector<std::string> messages;
};

// Answers the sync byte with ACK, as the pedal's system bootloader does.
class SyncOnlyBootloader final : public pedal::BootloaderSide {
 public:
  void enter() override {}
  void onByte(std::uint8_t byte, std::int64_t atUs, pedal::ReplySink& out) override {
    if (byte == 0x7F) out.reply({0x79}, atUs);
  }
  bool leftForApplication() override { return false; }
  std::optional<std::uint8_t> firmwareNumber() override { return std::nullopt; }
};

class ConnectionTest : public ::testing::Test, protected test::LinkRig {
 protected:
  RecordingView view;
  Connection connection{transport, link, host, view};

  std::shared_ptr<pedal::EmulatedPedal> addPedal(const std::string& serial, bool bootloaderOnSync,
                                                 const std::string& description = kFactoryDescription) {
    auto pedal = std::make_shared<pedal::EmulatedPedal>(
        clock, pedal::EmulatedPedalOptions{.syncEntersBootloader = bootloaderOnSync},
        std::make_unique<SyncOnlyBootloader>());
    driver.addDevice(pedal, serial, description);
    return pedal;
  }
  void SetUp() override { transport.initLinkSettings(); }
};

TEST_F(ConnectionTest, StartUpListingNamesTheProduct) {
  addPedal("MK3-0001", false);
  connection.listAttachedDevices();
  EXPECT_EQ(view.label, "Marrowen MK3");
  EXPECT_EQ(view.serialMenu, "Device Serial: MK3-0001");
  EXPECT_EQ(connection.serialNumber, "MK3-0001");
  connection.scanForDevices();
  EXPECT_EQ(view.label, "FT230X Basic UART");
}

TEST_F(ConnectionTest, TwoBridgesRunTogetherAndScanTellsEach) {
  addPedal("AAA", false);
  addPedal("BBB", false, "Other UART");
  connection.listAttachedDevices();
  EXPECT_EQ(view.serialMenu, "Device Serial: AAABBB");
  EXPECT_EQ(connection.serialNumber, "BBB");
  EXPECT_EQ(view.label, "Other UART");
  connection.scanForDevices();
  EXPECT_EQ(view.messages, (std::vector<std::string>{"FT230X Basic UART found, click Connect",
                                                     "Other UART found, click Connect"}));
  EXPECT_EQ(host.logLines, (std::vector<std::string>{"FT device count: 2", "FT_Device_String: AAA",
                                                     "FT_Device_String: BBB"}));
}

TEST_F(ConnectionTest, NothingAttached) {
  connection.listAttachedDevices();
  EXPECT_EQ(view.label, "No device found");
  EXPECT_EQ(view.serialMenu, "Device Serial: ");
  connection.scanForDevices();
  EXPECT_EQ(view.messages, std::vector<std::string>{marrowen::kNoDeviceFoundMessage});
  EXPECT_EQ(view.label, "No device found");
  EXPECT_EQ(host.logLines, std::vector<std::string>{"FT device count: 0"});
}

TEST_F(ConnectionTest, ConnectWithoutListingFailsAndChangesNothing) {
  addPedal("MK3-0001", false);
  connection.connectOnClick();
  EXPECT_EQ(view.messages,
            std::vector<std::string>{"The pedal could not be opened: no pedal was found.\n\nCheck that the pedal is switched on and its USB cable is plugged in at both ends, then click Scan and Connect. On Linux the port needs the editor's udev rule or your user in the dialout group. To try the editor without a pedal, start it with --demo."});
  EXPECT_FALSE(connection.deviceConnected);
  EXPECT_FALSE(view.panel.has_value());
  EXPECT_TRUE(view.enabled.empty());
  // The driver's own words go to the log only.
  EXPECT_NE(std::find(host.logLines.begin(), host.logLines.end(),
                      "Open_USB_Device_By_Serial_Number - Device not found..."),
            host.logLines.end());
}

TEST_F(ConnectionTest, TheDeviceLabelHasOneTextPerStateHoweverOftenItReconnects) {
  addPedal("MK3-0001", false);
  connection.listAttachedDevices();
  for (int round = 0; round < 3; ++round) {
    connection.connectOnClick();
    EXPECT_EQ(view.label, "Marrowen MK3 connected") << round;
    EXPECT_TRUE(connection.menuDisconnectClick());
    EXPECT_EQ(view.label, "Marrowen MK3") << round;
  }
}

TEST_F(ConnectionTest, ConnectThenDisconnect) {
  addPedal("MK3-0001", false);
  connection.listAttachedDevices();
  connection.connectOnClick();
  EXPECT_TRUE(connection.deviceConnected);
  EXPECT_EQ(view.label, "Marrowen MK3 connected");
  EXPECT_EQ(view.panel, true);
  EXPECT_TRUE(view.enabled[LinkControl::btnRequest]);
  EXPECT_TRUE(view.enabled[LinkControl::btnUpload]);
  EXPECT_FALSE(view.enabled[LinkControl::menuConnect]);
  EXPECT_EQ(host.logLines, (std::vector<std::string>{"serial number: MK3-0001",
                                                     "FT_HANDLE: 0x00001000",
                                                     "baud rate = 115200"}));
  EXPECT_EQ(host.scrolled.back(), false);

  EXPECT_TRUE(connection.menuDisconnectClick());
  EXPECT_EQ(view.label, "Marrowen MK3");
  EXPECT_EQ(view.panel, false);
  EXPECT_TRUE(view.enabled[LinkControl::menuConnect]);
  EXPECT_FALSE(view.enabled[LinkControl::btnRequest]);
  EXPECT_FALSE(view.enabled[LinkControl::menuUploadTuningsData]);
  EXPECT_TRUE(connection.deviceConnected);  // stays set
  // A second Disconnect fails in the driver and leaves the window as it is.
  view.label = "Marrowen MK3 connected";
  EXPECT_FALSE(connection.menuDisconnectClick());
  EXPECT_EQ(view.label, "Marrowen MK3 connected");
  EXPECT_EQ(view.messages, std::vector<std::string>{"The connection to the pedal could not be closed: it is not connected."});
}

TEST_F(ConnectionTest, BootloaderHandshakeSucceeds) {
  auto pedal = addPedal("MK3-0001", true);
  connection.listAttachedDevices();
  link.bootloaderMode = true;
  connection.connectOnClick();
  EXPECT_TRUE(pedal->inBootloader());
  EXPECT_EQ(host.logLines.back(), "received Byte: 79");
  EXPECT_EQ(view.messages,
            std::vector<std::string>{"Connection to bootloader succeeded, ready for firmware upgrade"});
  EXPECT_TRUE(view.enabled[LinkControl::menuStartFirmwareUpgrade]);
  EXPECT_FALSE(view.enabled[LinkControl::btnRequest]);
  EXPECT_FALSE(view.enabled[LinkControl::btnUpload]);
  EXPECT_FALSE(link.busy());
}

TEST_F(ConnectionTest, ApplicationThatIgnoresSyncFailsTheHandshakeAfterTheLimit) {
  auto pedal = addPedal("MK3-0001", false);
  connection.listAttachedDevices();
  link.bootloaderMode = true;
  connection.connectOnClick();
  EXPECT_TRUE(connection.deviceConnected);  // the device stays open
  ASSERT_EQ(view.messages.size(), 2u);
  EXPECT_EQ(view.messages[0].rfind("The pedal's bootloader did not answer within 3 seconds.", 0), 0u);
  EXPECT_EQ(view.messages[1], "Connection to bootloader failed");
  EXPECT_FALSE(view.enabled[LinkControl::menuStartFirmwareUpgrade]);
  EXPECT_EQ(pedal->received(), (std::vector<std::uint8_t>{0x7F, 0x7F}));  // the sync byte, once repeated
}

// The system bootloader in the states a pedal can be left in. A synchronised one takes a
// lone 0x7F as the first byte of a command and stays silent; the second 0x7F completes a
// command whose complement is wrong, refused with NOT ACK: it is synchronised, go on.
TEST_F(ConnectionTest, TheHandshakeGoesOnWithABootloaderThatIsSynchronisedAlready) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> before;  // what the bootloader got before this Connect
    std::vector<std::uint8_t> wire;    // what the handshake sends
    const char* answer;
    bool repeated;
  };
  const Case cases[] = {
      {"fresh", {}, {0x7F}, "79", false},
      {"synchronised", {0x7F}, {0x7F, 0x7F}, "1F", true},
      {"synchronised, stopped after a command byte", {0x7F, 0x31}, {0x7F}, "1F", false},
      {"synchronised, after a refused command", {0x7F, 0x31, 0x31}, {0x7F, 0x7F}, "1F", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pedal::FlashMemory flash;
    auto pedal = std::make_shared<pedal::EmulatedPedal>(clock, pedal::EmulatedPedalOptions{.startInBootloader = true},
                                                        std::make_unique<pedal::Stm32Bootloader>(flash));
    driver.removeAll();
    driver.addDevice(pedal, "MK3-0001", kFactoryDescription);
    view.messages.clear();
    host.logLines.clear();
    connection.listAttachedDevices();
    if (!c.before.empty()) pedal->hostWrite(c.before.data(), c.before.size());
    clock.advanceMs(50);
    pedal->hostQueued();  // what was sent before has arrived
    pedal->clearReceived();
    link.bootloaderMode = true;
    connection.connectOnClick();
    EXPECT_EQ(pedal->received(), c.wire);
    const auto logged = [&](const std::string& line) {
      return std::find(host.logLines.begin(), host.logLines.end(), line) != host.logLines.end();
    };
    EXPECT_TRUE(logged(std::string("received Byte: ") + c.answer));
    EXPECT_EQ(logged("no answer to the sync byte; sending it again"), c.repeated);
    EXPECT_EQ(logged("the bootloader was already synchronised"), std::string(c.answer) == "1F");
    EXPECT_EQ(view.messages,
              std::vector<std::string>{"Connection to bootloader succeeded, ready for firmware upgrade"});
    EXPECT_TRUE(view.enabled[LinkControl::menuStartFirmwareUpgrade]);
    EXPECT_TRUE(connection.menuDisconnectClick());
  }
}

TEST_F(ConnectionTest, DisconnectDuringTheHandshakeEndsItQuietly) {
  addPedal("MK3-0001", false);
  connection.listAttachedDevices();
  link.bootloaderMode = true;
  host.onEvents = [&] {
    if (host.nowMs() >= 100 && link.waiting()) connection.menuDisconnectClick();
  };
  connection.connectOnClick();
  EXPECT_TRUE(view.messages.empty());
  EXPECT_LT(host.nowMs(), 200);
  EXPECT_EQ(view.label, "Marrowen MK3");
  EXPECT_FALSE(connection.deviceConnected);
  EXPECT_EQ(view.panel, false);
}

TEST_F(ConnectionTest, AnUnpluggedDeviceIsClosedAndShownDisconnectedOnce) {
  auto pedal = addPedal("MK3-0001", false);
  connection.listAttachedDevices();
  EXPECT_TRUE(connection.checkDevicePresent());  // nothing open: nothing to check
  connection.connectOnClick();
  EXPECT_TRUE(connection.checkDevicePresent());
  EXPECT_TRUE(view.messages.empty());

  pedal->unplug();
  {
    // A running exchange notices the loss itself; the check leaves it alone.
    PedalLink::Exchange exchange(link);
    EXPECT_TRUE(connection.checkDevicePresent());
  }
  EXPECT_FALSE(connection.checkDevicePresent());
  EXPECT_FALSE(connection.isOpen());
  EXPECT_EQ(view.label, "Marrowen MK3");
  EXPECT_EQ(view.panel, false);
  EXPECT_TRUE(view.enabled[LinkControl::menuConnect]);
  EXPECT_FALSE(view.enabled[LinkControl::btnRequest]);
  EXPECT_EQ(view.messages, std::vector<std::string>{kDeviceLostMessage});
  EXPECT_EQ(host.logLines.back(), "device lost");
  EXPECT_TRUE(connection.checkDevicePresent());  // told once
  EXPECT_EQ(view.messages.size(), 1u);
}

}  // namespace
}  // namespace marrowen

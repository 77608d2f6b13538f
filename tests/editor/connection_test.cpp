#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "editor/find_widget.h"
#include "editor/panel_window.h"
#include "editor/dial_widget.h"
#include "editor_fixture.h"
#include "link/connection.h"
#include "pedal/emulated_pedal.h"
#include "pedal/flash_memory.h"
#include "pedal/stm32_bootloader.h"

namespace {

using marrowen::pedal::EmulatedPedal;
using marrowen::pedal::EmulatedPedalOptions;

class ConnectionTest : public EditorFixture {
 protected:
  QString label() const { return findWidget<QLabel>(main, "lblDeviceName")->text(); }

};

TEST_F(ConnectionTest, OneBridgeAtStartShowsTheProductAndSerialAndScanShowsTheDescription) {
  addPedal("MK3A");
  startEditor();
  EXPECT_EQ(label(), "Marrowen MK3");
  EXPECT_EQ(action("menuSerialNumber")->text(), "Device Serial: MK3A");
  main->menuScanClick();
  EXPECT_EQ(label(), "FT230X Basic UART");
  EXPECT_EQ(dialogs.messages, QStringList{"FT230X Basic UART found, click Connect"});
  EXPECT_EQ(logLines(), (QStringList{"FT device count: 1", "FT_Device_String: MK3A"}));
}

TEST_F(ConnectionTest, TwoBridgesRunTogetherAndTheSecondIsConnected) {
  addPedal("AAA1", "Other Bridge");
  addPedal("BBB2");
  startEditor();
  EXPECT_EQ(action("menuSerialNumber")->text(), "Device Serial: AAA1BBB2");
  EXPECT_EQ(main->connection().serialNumber, "BBB2");
  EXPECT_EQ(label(), "Marrowen MK3");
  main->menuScanClick();
  EXPECT_EQ(dialogs.messages,
            (QStringList{"Other Bridge found, click Connect", "FT230X Basic UART found, click Connect"}));
}

TEST_F(ConnectionTest, NoDeviceAtStartAndConnectWithNoneListed) {
  startEditor();
  EXPECT_EQ(label(), "No device found");
  EXPECT_EQ(action("menuSerialNumber")->text(), "Device Serial: ");
  main->menuScanClick();
  EXPECT_EQ(dialogs.messages, QStringList{marrowen::kNoDeviceFoundMessage});
  dialogs.messages.clear();
  main->connectOnClick();
  EXPECT_EQ(dialogs.messages, QStringList{"The pedal could not be opened: no pedal was found.\n\nCheck that the pedal is switched on and its USB cable is plugged in at both ends, then click Scan and Connect. On Linux the port needs the editor's udev rule or your user in the dialout group. To try the editor without a pedal, start it with --demo."});
  EXPECT_FALSE(app->deviceConnected());
  EXPECT_FALSE(findWidget<QPushButton>(main, "btnRequest")->isEnabled());
  EXPECT_TRUE(action("menuConnect")->isEnabled());
}

TEST_F(ConnectionTest, ConnectThenDisconnectShowsTheNameAlone) {
  addPedal("MK3A");
  startEditor();
  main->connectOnClick();
  EXPECT_EQ(label(), "Marrowen MK3 connected");
  EXPECT_TRUE(app->deviceConnected());
  EXPECT_TRUE(findWidget<QPushButton>(main, "btnRequest")->isEnabled());
  EXPECT_TRUE(findWidget<QPushButton>(main, "btnUpload")->isEnabled());
  EXPECT_FALSE(action("menuScan")->isEnabled());
  EXPECT_FALSE(action("menuConnect")->isEnabled());
  EXPECT_TRUE(action("menuDisconnect")->isEnabled());
  EXPECT_TRUE(findWidget<DialWidget>(app->panelWindow(), "dialInputLevel")->isEnabled());
  const QStringList lines = logLines();
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], "serial number: MK3A");
  EXPECT_TRUE(lines[1].startsWith("FT_HANDLE: 0x") && lines[1].size() == 21) << lines[1].toStdString();
  EXPECT_EQ(lines[2], "baud rate = 115200");

  main->menuDisconnectClick();
  EXPECT_EQ(label(), "Marrowen MK3");
  EXPECT_FALSE(findWidget<QPushButton>(main, "btnRequest")->isEnabled());
  EXPECT_TRUE(action("menuConnect")->isEnabled());
  EXPECT_FALSE(action("menuDisconnect")->isEnabled());
  EXPECT_FALSE(findWidget<DialWidget>(app->panelWindow(), "dialInputLevel")->isEnabled());
  EXPECT_TRUE(app->deviceConnected());  // never cleared
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(ConnectionTest, BootloaderHandshakeSucceedsAgainstTheBootloader) {
  EmulatedPedalOptions options;
  options.startInBootloader = true;
  auto pedal = addPedal("MK3A", "FT230X Basic UART", options);
  startEditor();
  app->link().bootloaderMode = true;
  main->connectOnClick();
  EXPECT_TRUE(logLines().contains("received Byte: 79"));
  EXPECT_EQ(dialogs.messages, QStringList{"Connection to bootloader succeeded, ready for firmware upgrade"});
  EXPECT_TRUE(action("menuStartFirmwareUpgrade")->isEnabled());
  EXPECT_FALSE(findWidget<QPushButton>(main, "btnRequest")->isEnabled());
  EXPECT_FALSE(findWidget<QPushButton>(main, "btnUpload")->isEnabled());
  EXPECT_EQ(pedal->received(), (std::vector<std::uint8_t>{0x7F}));
}

TEST_F(ConnectionTest, BootloaderHandshakeFailsWhenTheApplicationIgnoresTheSync) {
  addPedal("MK3A");
  startEditor();
  app->link().bootloaderMode = true;
  app->link().bootloaderReplyLimitMs = 200;
  main->connectOnClick();
  ASSERT_FALSE(dialogs.messages.isEmpty());
  EXPECT_EQ(dialogs.messages.last(), "Connection to bootloader failed");
  EXPECT_FALSE(action("menuStartFirmwareUpgrade")->isEnabled());
  EXPECT_TRUE(action("menuDisconnect")->isEnabled());  // the device stays open
}

TEST_F(ConnectionTest, UnpluggedPedalIsNoticedAndTheWindowReturnsToDisconnected) {
  auto pedal = addPedal("MK3A");
  startEditor();
  main->connectOnClick();
  pedal->unplug();
  main->checkDevicePresent();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].contains("no longer connected"));
  EXPECT_TRUE(action("menuConnect")->isEnabled());
  EXPECT_FALSE(findWidget<QPushButton>(main, "btnRequest")->isEnabled());
  EXPECT_EQ(label(), "Marrowen MK3");
}

TEST_F(ConnectionTest, UnplugDuringAWaitEndsTheWaitWithOneMessageAboutTheLostPedal) {
  auto pedal = addPedal("MK3A");
  startEditor();
  main->connectOnClick();
  pedal->replyFaults().extraDelayMs = 100000;
  QTimer::singleShot(50, [&] { pedal->unplug(); });
  main->btnRequestClick();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].contains("no longer connected"));
  EXPECT_FALSE(findWidget<QPushButton>(main, "btnAssign")->isEnabled());
  EXPECT_TRUE(action("menuConnect")->isEnabled());
}

TEST_F(ConnectionTest, DisconnectEndsAPendingWait) {
  auto pedal = addPedal("MK3A");
  startEditor();
  main->connectOnClick();
  pedal->replyFaults().extraDelayMs = 100000;
  QTimer::singleShot(50, [&] { main->menuDisconnectClick(); });
  main->btnRequestClick();
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_FALSE(findWidget<QPushButton>(main, "btnAssign")->isEnabled());
  EXPECT_TRUE(action("menuConnect")->isEnabled());
}

}  // namespace

/*
 * Runs the whole editor against emulated pedals behind serial bridges and checks what the user
 * sees after scanning, connecting, disconnecting, greeting the bootloader and losing the pedal.
 * Each test adds pedals, starts the editor, and then chooses menu items or clicks buttons. Dialog
 * texts gather in dialogs.messages and log lines come from logLines, so no real device is needed.
 * Widgets and actions are found by their object names, and the enabled flags checked agree with
 * the rows in connection_state_test.
 */
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "editor/find_widget.h"
#include "editor/panel_window.h"
#include "editor/dial_widget.h"
#include "editor_fixture.h"
#include "pedal/emulated_pedal.h"
#include "pedal/flash_memory.h"
#include "pedal/stm32_bootloader.h"

namespace {

using marrowen::pedal::EmulatedPedal;
using marrowen::pedal::EmulatedPedalOptions;

// Adds only a reader for the device label; pedals, the editor and the dialogs come from
// EditorFixture.
class ConnectionTest : public EditorFixture {
 protected:
  QString label() const { return findWidget<QLabel>(main, "deviceLabel")->text(); }

};

TEST_F(ConnectionTest, OneBridgeAtStartShowsTheProductAndSerialAndScanShowsTheDescription) {
  addPedal("MK3A");
  startEditor();
  // Before any scan the label shows the product name, and Scan replaces it with the bridge's
  // description.
  EXPECT_EQ(label(), "Marrowen MK3");
  EXPECT_EQ(action("serialNumberAction")->text(), "Device Serial: MK3A");
  chooseMenuItem(main, "scanAction");
  EXPECT_EQ(label(), "FT230X Basic UART");
  EXPECT_EQ(dialogs.messages, QStringList{"FT230X Basic UART found, click Connect"});
  EXPECT_EQ(logLines(), (QStringList{"FT device count: 1", "FT_Device_String: MK3A"}));
}

TEST_F(ConnectionTest, TwoBridgesRunTogetherAndTheSecondIsConnected) {
  addPedal("AAA1", "Other Bridge");
  addPedal("BBB2");
  startEditor();
  // The serial text runs both serials together with no separator, in the order they were added,
  // and BBB2, the second bridge, is the one chosen.
  EXPECT_EQ(action("serialNumberAction")->text(), "Device Serial: AAA1BBB2");
  EXPECT_EQ(app->controller().chosenBridge(), "BBB2");
  EXPECT_EQ(label(), "Marrowen MK3");
  chooseMenuItem(main, "scanAction");
  // Scan gives one message for each bridge, each with that bridge's own description.
  EXPECT_EQ(dialogs.messages,
            (QStringList{"Other Bridge found, click Connect", "FT230X Basic UART found, click Connect"}));
}

TEST_F(ConnectionTest, NoDeviceAtStartAndConnectWithNoneListed) {
  startEditor();
  EXPECT_EQ(label(), "No device found");
  EXPECT_EQ(action("serialNumberAction")->text(), "Device Serial: ");
  chooseMenuItem(main, "scanAction");
  EXPECT_EQ(dialogs.messages,
            QStringList{"No device found. Check that the pedal is switched on and its USB cable is plugged in at "
                        "both ends, then click Scan again. To try the editor without a pedal, start it with --demo."});
  dialogs.messages.clear();
  chooseMenuItem(main, "connectAction");
  EXPECT_EQ(dialogs.messages, QStringList{"The pedal could not be opened: no pedal was found.\n\nCheck that the pedal is switched on and its "
                        "USB cable is plugged in at both ends, then click Scan and Connect. On Linux the port needs "
                        "the editor's udev rule or your user in the dialout group. To try the editor without a "
                        "pedal, start it with --demo."});
  // A failed open leaves the state Closed, so Request stays off and Connect stays on for another
  // try.
  EXPECT_FALSE((app->controller().state() != ConnectionState::Closed));
  EXPECT_FALSE(findWidget<QPushButton>(main, "requestButton")->isEnabled());
  EXPECT_TRUE(action("connectAction")->isEnabled());
}

TEST_F(ConnectionTest, ConnectThenDisconnectShowsOneLabelTextPerState) {
  addPedal("MK3A");
  startEditor();
  chooseMenuItem(main, "connectAction");
  EXPECT_EQ(label(), "Marrowen MK3 connected");
  EXPECT_TRUE((app->controller().state() != ConnectionState::Closed));
  // Connected to the application, Request, Upload, Disconnect and the panel's dials turn on, and
  // Scan and Connect turn off.
  EXPECT_TRUE(findWidget<QPushButton>(main, "requestButton")->isEnabled());
  EXPECT_TRUE(findWidget<QPushButton>(main, "uploadButton")->isEnabled());
  EXPECT_FALSE(action("scanAction")->isEnabled());
  EXPECT_FALSE(action("connectAction")->isEnabled());
  EXPECT_TRUE(action("disconnectAction")->isEnabled());
  EXPECT_TRUE(findWidget<DialWidget>(app->panelWindow(), "inputLevelDial")->isEnabled());
  const QStringList lines = logLines();
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], "serial number: MK3A");
  // "FT_HANDLE: 0x" is 13 characters, so a length of 21 leaves eight hex digits for the handle.
  EXPECT_TRUE(lines[1].startsWith("FT_HANDLE: 0x") && lines[1].size() == 21) << lines[1].toStdString();
  EXPECT_EQ(lines[2], "baud rate = 115200");

  chooseMenuItem(main, "disconnectAction");
  EXPECT_EQ(label(), "Marrowen MK3");
  EXPECT_FALSE(findWidget<QPushButton>(main, "requestButton")->isEnabled());
  EXPECT_TRUE(action("connectAction")->isEnabled());
  EXPECT_FALSE(action("disconnectAction")->isEnabled());
  EXPECT_FALSE(findWidget<DialWidget>(app->panelWindow(), "inputLevelDial")->isEnabled());
  EXPECT_EQ(app->controller().state(), ConnectionState::Closed);
  EXPECT_TRUE(dialogs.messages.isEmpty());
  // Reconnecting adds no spaces: each state keeps its one text.
  for (int round = 0; round < 3; ++round) {
    // Three rounds show that each state's label text is replaced, not added to.
    chooseMenuItem(main, "connectAction");
    EXPECT_EQ(label(), "Marrowen MK3 connected") << round;
    chooseMenuItem(main, "disconnectAction");
    EXPECT_EQ(label(), "Marrowen MK3") << round;
  }
}

// After a Disconnect nothing offers to talk to the pedal: not the firmware upgrade, not
// the panel of an effect chosen then.
TEST_F(ConnectionTest, BootloaderHandshakeSucceedsAndADisconnectEndsWhatItOffered) {
  EmulatedPedalOptions options;
  options.startInBootloader = true;
  auto pedal = addPedal("MK3A", "FT230X Basic UART", options);
  startEditor();
  // Upgrade mode is checked before Connect, so Connect greets the bootloader instead of the
  // application.
  chooseMenuItem(main, "upgradeModeAction");
  chooseMenuItem(main, "connectAction");
  EXPECT_TRUE(logLines().contains("received Byte: 79"));
  EXPECT_EQ(dialogs.messages, QStringList{"Connection to bootloader succeeded, ready for firmware upgrade"});
  EXPECT_TRUE(action("startFirmwareUpgradeAction")->isEnabled());
  EXPECT_FALSE(findWidget<QPushButton>(main, "requestButton")->isEnabled());
  EXPECT_FALSE(findWidget<QPushButton>(main, "uploadButton")->isEnabled());
  EXPECT_FALSE(action("upgradeModeAction")->isEnabled());
  // The sync byte, then a read of the firmware record (blank here): nothing that writes.
  const std::vector<std::uint8_t> greetAndRead{0x7F, 0x11, 0xEE, 0x08, 0x01, 0xFC, 0x00, 0xF5, 0x07, 0xF8};
  // received() holds every byte the pedal was sent. Comparing it again after Disconnect and the
  // effect click shows that neither of them sent anything.
  EXPECT_EQ(pedal->received(), greetAndRead);

  chooseMenuItem(main, "disconnectAction");
  EXPECT_FALSE(action("startFirmwareUpgradeAction")->isEnabled());
  EXPECT_TRUE(action("upgradeModeAction")->isEnabled());
  EXPECT_TRUE(action("upgradeModeAction")->isChecked());  // Connect would greet the bootloader again
  // An effect chosen after Disconnect still opens the panel, but its dials stay off and the
  // outcome label shows kNoPedalHint.
  clickListEntry(findWidget<QListWidget>(main, "effectList"), 0);
  ASSERT_TRUE(app->panelWindow()->isVisible());
  EXPECT_FALSE(findWidget<DialWidget>(app->panelWindow(), "inputLevelDial")->isEnabled());
  EXPECT_EQ(findWidget<QLabel>(main, "outcomeLabel")->text(), QString::fromLatin1(kNoPedalHint));
  EXPECT_EQ(pedal->received(), greetAndRead);
}

TEST_F(ConnectionTest, BootloaderHandshakeFailsWhenTheApplicationIgnoresTheSync) {
  addPedal("MK3A");
  startEditor();
  chooseMenuItem(main, "upgradeModeAction");
  // The application never answers the sync, so the reply limit is cut to 200 ms to keep the test
  // short.
  app->controller().link().bootloaderReplyLimitMs = 200;
  chooseMenuItem(main, "connectAction");
  ASSERT_FALSE(dialogs.messages.isEmpty());
  EXPECT_EQ(dialogs.messages.last(), "Connection to bootloader failed");
  EXPECT_FALSE(action("startFirmwareUpgradeAction")->isEnabled());
  EXPECT_TRUE(action("disconnectAction")->isEnabled());  // the device stays open
}

TEST_F(ConnectionTest, UnpluggedPedalIsNoticedAndTheWindowReturnsToDisconnected) {
  auto pedal = addPedal("MK3A");
  startEditor();
  chooseMenuItem(main, "connectAction");
  pedal->unplug();
  // Called directly, so the loss is seen at once.
  app->controller().checkPedalPresent();
  // The loss is reported exactly once, and the window returns to the Closed controls and to the
  // label without "connected".
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].contains("no longer connected"));
  EXPECT_TRUE(action("connectAction")->isEnabled());
  EXPECT_FALSE(findWidget<QPushButton>(main, "requestButton")->isEnabled());
  EXPECT_EQ(label(), "Marrowen MK3");
}

TEST_F(ConnectionTest, UnplugDuringAWaitEndsTheWaitWithOneMessageAboutTheLostPedal) {
  auto pedal = addPedal("MK3A");
  startEditor();
  chooseMenuItem(main, "connectAction");
  // The reply is held back for 100 s, so the request is still waiting when the 50 ms timer unplugs
  // the pedal. That timer can only fire if the wait keeps Qt's event loop running.
  pedal->replyFaults().extraDelayMs = 100000;
  QTimer::singleShot(50, [&] { pedal->unplug(); });
  clickButton(main, "requestButton");
  // The wait ends with the single message about the lost pedal.
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].contains("no longer connected"));
  EXPECT_FALSE(findWidget<QPushButton>(main, "assignButton")->isEnabled());
  EXPECT_TRUE(action("connectAction")->isEnabled());
}

TEST_F(ConnectionTest, DisconnectEndsAPendingWait) {
  auto pedal = addPedal("MK3A");
  startEditor();
  chooseMenuItem(main, "connectAction");
  pedal->replyFaults().extraDelayMs = 100000;
  QTimer::singleShot(50, [&] { chooseMenuItem(main, "disconnectAction"); });
  clickButton(main, "requestButton");
  // A Disconnect from inside the wait ends it with no message at all, unlike an unplug.
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_FALSE(findWidget<QPushButton>(main, "assignButton")->isEnabled());
  EXPECT_TRUE(action("connectAction")->isEnabled());
}

}  // namespace

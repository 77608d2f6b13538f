#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <optional>

#include "editor/find_widget.h"
#include "resources/carried_resources.h"
#include "editor/firmware_window.h"
#include "firmware_fixture.h"
#include "pedal/emulated_pedal.h"
#include "pedal/flash_memory.h"
#include "pedal/stm32_bootloader.h"

namespace {

using marrowen::pedal::BootloaderStep;
using marrowen::pedal::EmulatedPedal;
using marrowen::pedal::EmulatedPedalOptions;
using marrowen::pedal::FlashMemory;
using marrowen::pedal::Stm32Bootloader;

TEST_F(FirmwareUpgradeTest, Firmware6IsWrittenAndThePedalRestartsIntoIt) {
  connectAndChoose("Firmware_6");
  EXPECT_TRUE(logLines().contains("Firmware Version: 6"));
  EXPECT_TRUE(logLines().contains("Firmware_6"));
  findWidget<QPushButton>(window, "upgradeButton")->click();

  const std::vector<std::uint8_t> firmware = image("FIRMWARE_6");
  EXPECT_EQ(flash.read(FlashMemory::kBase, firmware.size()).value(), firmware);
  EXPECT_EQ(flash.read(0x0801FC00, 8).value(), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 6}));
  EXPECT_EQ(bootloader->goAddress(), std::optional<std::uint32_t>(FlashMemory::kBase));
  EXPECT_FALSE(pedal->inBootloader());
  EXPECT_TRUE(logLines().contains(QStringLiteral("Firmware num of bytes: %1").arg(firmware.size())));
  // One message, before Go; the summary goes to the status line and the log.
  EXPECT_EQ(dialogs.messages, QStringList{"Firmware Upgrade Complete, device will now restart"});
  const QString summaryStart = QStringLiteral("Firmware_6 written: %1 bytes in ").arg(firmware.size());
  const QString summaryEnd = QStringLiteral(" s, check: matches; the pedal restarted.");
  const QStringList summaries = logLines().filter(summaryStart);
  ASSERT_EQ(summaries.size(), 1);
  EXPECT_TRUE(summaries[0].startsWith(summaryStart) && summaries[0].endsWith(summaryEnd)) << summaries[0].toStdString();
  const QString status = findWidget<QLabel>(main, "outcomeLabel")->text();
  EXPECT_TRUE(status.contains(summaries[0] + " Click Request to read the pedal's settings.")) << status.toStdString();
  // The firmware label names what the pedal now starts, before any Request.
  EXPECT_EQ(findWidget<QLabel>(main, "firmwareVersionLabel")->text(), "Firmware Version: 06");

  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(action("upgradeModeAction")->isChecked());
  EXPECT_FALSE(app->controller().upgradeMode());
  EXPECT_TRUE(findWidget<QPushButton>(main, "requestButton")->isEnabled());
  EXPECT_TRUE(findWidget<QPushButton>(main, "uploadButton")->isEnabled());
  // The pedal runs its application: the firmware window opens only for a bootloader.
  EXPECT_FALSE(action("startFirmwareUpgradeAction")->isEnabled());

  // The application answers again, with the number the record holds.
  clickButton(main, "requestButton");
  EXPECT_EQ(findWidget<QLabel>(main, "firmwareVersionLabel")->text(), "Firmware Version: 06");
}

// The written flash is read back before Go: a byte that landed wrong keeps the pedal in its
// bootloader, names the address and leaves the window ready for another run; a flash that
// cannot be read is restarted with a warning in the log.
TEST_F(FirmwareUpgradeTest, TheWrittenFirmwareIsCheckedBeforeGo) {
  bootloader->faults().corruptAddress = 0x08002A7F;
  connectAndChoose("Firmware_5");
  auto* check = findWidget<QCheckBox>(window, "checkFirmwareBox");
  EXPECT_EQ(check->text(), "Check the written firmware before restarting");
  EXPECT_TRUE(check->isChecked());
  findWidget<QPushButton>(window, "upgradeButton")->click();

  ASSERT_EQ(dialogs.messages.size(), 1) << dialogs.messages.join('|').toStdString();
  EXPECT_TRUE(dialogs.messages[0].startsWith("The firmware in the pedal differs from the image at address 0x08002A7F ("))
      << dialogs.messages[0].toStdString();
  EXPECT_TRUE(dialogs.messages[0].endsWith("The pedal was not restarted and waits in its bootloader; click Upgrade "
                                           "Firmware to run the upgrade again."));
  EXPECT_FALSE(bootloader->goAddress().has_value());
  EXPECT_TRUE(pedal->inBootloader());
  EXPECT_FALSE(logLines().contains("SEND GO COMMAND"));
  EXPECT_TRUE(logLines().contains("bootloader version: 2.2"));
  EXPECT_TRUE(logLines().contains("product ID: 0410"));
  EXPECT_EQ(findWidget<QLabel>(window, "upgradeStatusLabel")->text(), "Check failed");
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(findWidget<QPushButton>(window, "upgradeButton")->isEnabled());

  // Read protection: the check is skipped with a warning and the pedal is restarted.
  bootloader->faults() = {};
  bootloader->faults().readProtected = true;
  dialogs.messages.clear();
  findWidget<QPushButton>(window, "upgradeButton")->click();
  EXPECT_TRUE(logLines().contains("Warning: The pedal does not let its flash be read back (read protection), so the "
                                  "written firmware was not checked."));
  EXPECT_EQ(bootloader->goAddress(), std::optional<std::uint32_t>(FlashMemory::kBase));
  EXPECT_FALSE(pedal->inBootloader());
}

TEST_F(FirmwareUpgradeTest, NackOnABlockStopsWithoutGoAndAllowsARetry) {
  bootloader->faults().nackStep = BootloaderStep::WriteData;
  bootloader->faults().nackOccurrence = 7;
  connectAndChoose("Firmware_5");
  findWidget<QPushButton>(window, "upgradeButton")->click();

  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].startsWith("Firmware upgrade failed:"));
  EXPECT_TRUE(dialogs.messages[0].contains("NOT ACK"));
  EXPECT_TRUE(dialogs.messages[0].contains("chunk 7 of 211"));
  EXPECT_FALSE(dialogs.messages.contains("Firmware Upgrade Complete, device will now restart"));
  EXPECT_FALSE(bootloader->goAddress().has_value());
  EXPECT_TRUE(pedal->inBootloader());
  EXPECT_TRUE(flash.erased(FlashMemory::kBase + 6 * 256, 256));  // the refused block
  EXPECT_FALSE(logLines().contains("SEND GO COMMAND"));
  // The window stays for another try, still in upgrade mode.
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(findWidget<QPushButton>(window, "upgradeButton")->isEnabled());
  EXPECT_TRUE(app->controller().upgradeMode());
  EXPECT_FALSE(findWidget<QPushButton>(main, "requestButton")->isEnabled());

  // The retry goes through.
  dialogs.messages.clear();
  findWidget<QPushButton>(window, "upgradeButton")->click();
  const std::vector<std::uint8_t> firmware = image("FIRMWARE_5");
  EXPECT_EQ(flash.read(FlashMemory::kBase, firmware.size()).value(), firmware);
  EXPECT_EQ(flash.read(0x0801FC00, 8).value(), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 5}));
  EXPECT_EQ(dialogs.messages, QStringList{"Firmware Upgrade Complete, device will now restart"});
  EXPECT_EQ(logLines().filter(QRegularExpression("^Firmware_5 written: 53840 bytes in .* s, check: matches; the pedal "
                                                 "restarted\\.$")).size(),
            1);
  EXPECT_FALSE(pedal->inBootloader());
}

// After a failed flash the bootloader is still synchronised and takes a lone sync byte as
// the start of a command: Disconnect and Connect send a second sync byte, take its NOT ACK
// as "synchronised", and the upgrade then goes through.
TEST_F(FirmwareUpgradeTest, ReconnectingAfterAFailedFlashSynchronisesAgainAndUpgrades) {
  app->controller().link().bootloaderReplyLimitMs = 300;  // the wait for an answer to the first sync byte
  bootloader->faults().nackStep = BootloaderStep::WriteData;
  bootloader->faults().nackOccurrence = 7;
  connectAndChoose("Firmware_5");
  findWidget<QPushButton>(window, "upgradeButton")->click();
  ASSERT_EQ(dialogs.messages.size(), 1);
  ASSERT_TRUE(dialogs.messages[0].startsWith("Firmware upgrade failed:"));
  findWidget<QPushButton>(window, "cancelButton")->click();
  EXPECT_FALSE(window->isVisible());

  bootloader->faults().nackStep.reset();
  ASSERT_TRUE(action("disconnectAction")->isEnabled());
  action("disconnectAction")->trigger();
  EXPECT_FALSE((app->controller().state() != ConnectionState::Closed));
  pedal->clearReceived();
  dialogs.messages.clear();
  action("connectAction")->trigger();
  // Two sync bytes, then the read of the firmware record that every bootloader Connect makes.
  EXPECT_EQ(pedal->received(),
            (std::vector<std::uint8_t>{0x7F, 0x7F, 0x11, 0xEE, 0x08, 0x01, 0xFC, 0x00, 0xF5, 0x07, 0xF8}));
  EXPECT_TRUE(logLines().contains("no answer to the sync byte; sending it again"));
  EXPECT_TRUE(logLines().contains("received Byte: 1F"));
  EXPECT_TRUE(logLines().contains("the bootloader was already synchronised"));
  EXPECT_EQ(dialogs.messages, QStringList{"Connection to bootloader succeeded, ready for firmware upgrade"});
  ASSERT_TRUE(action("startFirmwareUpgradeAction")->isEnabled());

  action("startFirmwareUpgradeAction")->trigger();
  ASSERT_TRUE(window->isVisible());
  auto* choose = findWidget<QComboBox>(window, "firmwareBox");
  choose->setCurrentIndex(choose->findText("Firmware_6"));
  dialogs.messages.clear();
  findWidget<QPushButton>(window, "upgradeButton")->click();
  const std::vector<std::uint8_t> firmware = image("FIRMWARE_6");
  EXPECT_EQ(flash.read(FlashMemory::kBase, firmware.size()).value(), firmware);
  EXPECT_EQ(flash.read(0x0801FC00, 8).value(), (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 6}));
  EXPECT_EQ(bootloader->goAddress(), std::optional<std::uint32_t>(FlashMemory::kBase));
  EXPECT_FALSE(pedal->inBootloader());
  EXPECT_EQ(dialogs.messages, QStringList{"Firmware Upgrade Complete, device will now restart"});
}

// Disconnect is off while a flash runs (it would leave the pedal half-written); Cancel
// stops the flash after its question, and Disconnect is back once the flash has ended.
TEST_F(FirmwareUpgradeTest, DisconnectIsOffWhileAFlashRuns) {
  connectAndChoose("Firmware_6");
  QAction* disconnect = action("disconnectAction");
  ASSERT_TRUE(disconnect->isEnabled());
  auto* bar = findWidget<QProgressBar>(window, "progressBar");
  std::optional<bool> enabledDuringFlash;
  std::size_t receivedBeforeTrigger = 0;
  QObject::connect(bar, &QProgressBar::valueChanged, window, [&](int value) {
    if (value == 3) {
      enabledDuringFlash = disconnect->isEnabled();
      receivedBeforeTrigger = pedal->received().size();
      disconnect->trigger();  // a disabled item does nothing
    }
    if (value == 5) findWidget<QPushButton>(window, "cancelButton")->click();
  });
  findWidget<QPushButton>(window, "upgradeButton")->click();

  ASSERT_TRUE(enabledDuringFlash.has_value());
  EXPECT_FALSE(*enabledDuringFlash);
  EXPECT_TRUE((app->controller().state() != ConnectionState::Closed));
  EXPECT_GT(pedal->received().size(), receivedBeforeTrigger);  // the flash went on
  EXPECT_EQ(dialogs.confirmations.size(), 1);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].startsWith("Firmware upgrade stopped."));
  EXPECT_FALSE(bootloader->goAddress().has_value());
  EXPECT_TRUE(disconnect->isEnabled());
}

TEST_F(FirmwareUpgradeTest, SilentBootloaderEndsWithAMessage) {
  // Connect's read of the record, Get, Get ID, erase and two blocks, then nothing.
  bootloader->faults().silentAfterCommands = 6;
  connectAndChoose("Firmware_6");
  findWidget<QPushButton>(window, "upgradeButton")->click();

  ASSERT_FALSE(dialogs.messages.isEmpty());
  EXPECT_TRUE(dialogs.messages.last().startsWith("Firmware upgrade failed:"));
  EXPECT_TRUE(dialogs.messages.last().contains("did not answer"));
  EXPECT_TRUE(dialogs.messages.last().contains("chunk 3 of 210"));
  EXPECT_FALSE(bootloader->goAddress().has_value());
  EXPECT_TRUE(findWidget<QPushButton>(window, "upgradeButton")->isEnabled());
  EXPECT_TRUE(app->controller().upgradeMode());
}

TEST_F(FirmwareUpgradeTest, ClosingMidWriteAsksAndStopsWithoutGo) {
  connectAndChoose("Firmware_6");
  dialogs.answers = {false, true};  // first keep writing, then stop
  bool keptOpen = false;
  QTimer::singleShot(200, window, [&] {
    window->close();
    keptOpen = window->isVisible() && window->upgrading();
    window->close();
  });
  findWidget<QPushButton>(window, "upgradeButton")->click();

  EXPECT_TRUE(keptOpen);
  EXPECT_EQ(dialogs.confirmations.size(), 2);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].startsWith("Firmware upgrade stopped."));
  EXPECT_FALSE(bootloader->goAddress().has_value());
  EXPECT_TRUE(pedal->inBootloader());
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(app->controller().upgradeMode());
}

TEST_F(FirmwareUpgradeTest, UpgradeIsOffUntilAFirmwareIsChosen) {
  action("upgradeModeAction")->trigger();
  chooseMenuItem(main, "connectAction");
  action("startFirmwareUpgradeAction")->trigger();
  const auto before = pedal->received().size();
  dialogs.messages.clear();
  auto* upgrade = findWidget<QPushButton>(window, "upgradeButton");
  EXPECT_FALSE(upgrade->isEnabled());
  upgrade->click();
  EXPECT_EQ(pedal->received().size(), before);
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_TRUE(window->isVisible());
  findWidget<QComboBox>(window, "firmwareBox")->setCurrentIndex(1);
  EXPECT_TRUE(upgrade->isEnabled());
}

TEST_F(FirmwareUpgradeTest, CancelMidWriteStopsWithoutGo) {
  connectAndChoose("Firmware_6");
  // The player clicks Cancel while the third block is written, and says Yes.
  auto* bar = findWidget<QProgressBar>(window, "progressBar");
  QObject::connect(bar, &QProgressBar::valueChanged, window, [&](int value) {
    if (value == 3) findWidget<QPushButton>(window, "cancelButton")->click();
  });
  // The first events run while the erase is awaited: the bar shows it is busy then.
  int maximumDuringErase = -1;
  QTimer::singleShot(0, window, [&] { maximumDuringErase = bar->maximum(); });
  findWidget<QPushButton>(window, "upgradeButton")->click();

  EXPECT_EQ(maximumDuringErase, 0);
  EXPECT_EQ(dialogs.confirmations.size(), 1);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].startsWith("Firmware upgrade stopped."));
  EXPECT_FALSE(bootloader->goAddress().has_value());
  EXPECT_FALSE(logLines().contains("SEND GO COMMAND"));
  EXPECT_TRUE(pedal->inBootloader());
  EXPECT_TRUE(window->isVisible());  // for another try
  EXPECT_TRUE(findWidget<QPushButton>(window, "upgradeButton")->isEnabled());
}

TEST_F(FirmwareUpgradeTest, TheWindowIsCentredOnTheMainWindowAndNamesWhatThePedalRuns) {
  main->show();
  connectAndChoose("Firmware_6");
  EXPECT_LE((window->frameGeometry().center() - main->frameGeometry().center()).manhattanLength(), 2);
  EXPECT_EQ(findWidget<QLabel>(window, "pedalFirmwareLabel")->text(), "not known (no Request before upgrade mode)");
  EXPECT_EQ(findWidget<QLabel>(window, "doNotUnplugLabel")->text(), "Do not unplug the pedal");
}

}  // namespace

// The firmware window tells the player the truth: what the pedal runs, a question before
// older firmware, a window that starts fresh, one message at the end, a remembered check,
// and a retry after Cancel that goes through.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "editor/user_settings.h"
#include "file_bytes.h"
#include "firmware_fixture.h"
#include "pedal/flash_memory.h"
#include "pedal/stm32_bootloader.h"

namespace {

using marrowen::pedal::FlashMemory;

const QString kComplete = QStringLiteral("Firmware Upgrade Complete, device will now restart");

std::vector<std::uint8_t> record(std::uint8_t number) { return {0, 0, 0, 0, 0, 0, 0, number}; }

// A pedal that runs its application at start, with firmware 6.
class FirmwareFromApplicationTest : public FirmwareUpgradeTest {
 protected:
  bool startsInBootloader() const override { return false; }

  QString text(const char* label) const { return findWidget<QLabel>(window, label)->text(); }
};

TEST_F(FirmwareFromApplicationTest, OlderFirmwareAsksFirstAndTheReopenedWindowStartsFresh) {
  pedal->state().firmwareVersion = 6;
  chooseMenuItem(main, "connectAction");
  clickButton(main, "requestButton");
  ASSERT_EQ(findWidget<QLabel>(main, "firmwareVersionLabel")->text(), "Firmware Version: 06");
  chooseMenuItem(main, "disconnectAction");
  connectAndChoose("Firmware_5");
  EXPECT_EQ(text("pedalFirmwareLabel"), "Firmware 6 (at the last Request)");

  // No (the question's default) writes nothing.
  auto* upgrade = findWidget<QPushButton>(window, "upgradeButton");
  pedal->clearReceived();
  dialogs.answers = {false};
  upgrade->click();
  const QString question =
      QStringLiteral("The pedal runs Firmware 6, and Firmware_5 is older. Write the older firmware to the pedal?");
  EXPECT_EQ(dialogs.confirmations, QStringList{question});
  EXPECT_TRUE(pedal->received().empty());
  EXPECT_TRUE(dialogs.messages.isEmpty());
  const QString nothing = QStringLiteral("Nothing was written: Firmware_5 is older than the pedal's Firmware 6.");
  EXPECT_EQ(text("upgradeStatusLabel"), nothing);
  EXPECT_TRUE(logLines().contains(nothing));
  EXPECT_TRUE(flash.erased(FlashMemory::kBase, 256));
  EXPECT_TRUE(upgrade->isEnabled());

  // Yes writes it, checked, and the pedal starts it.
  upgrade->click();
  EXPECT_EQ(dialogs.confirmations, (QStringList{question, question}));
  const std::vector<std::uint8_t> firmware = image("FIRMWARE_5");
  EXPECT_EQ(flash.read(FlashMemory::kBase, firmware.size()).value(), firmware);
  EXPECT_EQ(flash.read(0x0801FC00, 8).value(), record(5));
  EXPECT_EQ(bootloader->goAddress(), std::optional<std::uint32_t>(FlashMemory::kBase));
  EXPECT_EQ(dialogs.messages, QStringList{kComplete});
  EXPECT_TRUE(logLines().contains("Firmware_5 is older than the pedal's Firmware 6; written on the player's Yes."));
  EXPECT_EQ(findWidget<QLabel>(main, "firmwareVersionLabel")->text(), "Firmware Version: 05");
  EXPECT_FALSE(window->isVisible());

  // Back to the bootloader for another run: the window shows nothing of the last one.
  chooseMenuItem(main, "disconnectAction");
  chooseMenuItem(main, "upgradeModeAction");
  dialogs.messages.clear();
  chooseMenuItem(main, "connectAction");
  ASSERT_EQ(dialogs.messages, QStringList{"Connection to bootloader succeeded, ready for firmware upgrade"});
  chooseMenuItem(main, "startFirmwareUpgradeAction");
  ASSERT_TRUE(window->isVisible());
  auto* bar = findWidget<QProgressBar>(window, "progressBar");
  auto* box = findWidget<QComboBox>(window, "firmwareBox");
  auto* check = findWidget<QCheckBox>(window, "checkFirmwareBox");
  EXPECT_EQ(bar->value(), 0);
  EXPECT_LT(bar->value(), bar->maximum());
  EXPECT_EQ(text("upgradeStatusLabel"), "");
  // Connect read the record and the flash back: what the pedal holds, found there.
  EXPECT_EQ(text("pedalFirmwareLabel"), "Firmware 5 (found in its flash)");
  EXPECT_TRUE(box->isEnabled());
  EXPECT_EQ(box->currentIndex(), -1);
  EXPECT_FALSE(upgrade->isEnabled());  // until a firmware is chosen
  EXPECT_TRUE(check->isEnabled());
  EXPECT_TRUE(check->isChecked());
  EXPECT_EQ(findWidget<QPushButton>(window, "cancelButton")->text(), "Cancel");
  EXPECT_TRUE(findWidget<QPushButton>(window, "cancelButton")->isEnabled());
  box->setCurrentIndex(box->findText("Firmware_6"));
  EXPECT_TRUE(upgrade->isEnabled());
}

// A pedal left in its bootloader with Firmware 6 in its flash: Connect finds it there, and
// choosing Firmware_5 asks before anything is sent.
TEST_F(FirmwareUpgradeTest, TheFirmwareFoundInTheFlashIsNamedAndOlderFirmwareAsksFirst) {
  const std::vector<std::uint8_t> six = image("FIRMWARE_6");
  ASSERT_TRUE(flash.program(FlashMemory::kBase, six));
  ASSERT_TRUE(flash.program(0x0801FC00, record(6)));
  connectAndChoose("Firmware_5");
  EXPECT_EQ(findWidget<QLabel>(window, "pedalFirmwareLabel")->text(), "Firmware 6 (found in its flash)");
  pedal->clearReceived();
  dialogs.answers = {false};
  findWidget<QPushButton>(window, "upgradeButton")->click();
  EXPECT_EQ(dialogs.confirmations,
            QStringList{"The pedal runs Firmware 6, and Firmware_5 is older. Write the older firmware to the pedal?"});
  EXPECT_TRUE(pedal->received().empty());
  EXPECT_EQ(flash.read(FlashMemory::kBase, six.size()).value(), six);
  EXPECT_TRUE(window->isVisible());
}

// The player clicks Cancel while the pedal is written (the click lands while the link
// waits for the bootloader's answer) and says Yes; the next click on Upgrade Firmware
// writes the firmware whole, checks it and restarts the pedal.
TEST_F(FirmwareUpgradeTest, CancelDuringTheWriteThenARetryWithTheCheckSucceeds) {
  connectAndChoose("Firmware_6");
  auto* bar = findWidget<QProgressBar>(window, "progressBar");
  auto* cancel = findWidget<QPushButton>(window, "cancelButton");
  auto* upgrade = findWidget<QPushButton>(window, "upgradeButton");
  auto* check = findWidget<QCheckBox>(window, "checkFirmwareBox");
  auto* box = findWidget<QComboBox>(window, "firmwareBox");
  bool clicked = false;
  std::optional<bool> checkEnabledWhileWriting, boxEnabledAfterReopen;
  std::optional<int> valueAfterReopen;
  const QMetaObject::Connection watch = QObject::connect(bar, &QProgressBar::valueChanged, window, [&](int value) {
    if (value != 3 || clicked) return;
    clicked = true;
    checkEnabledWhileWriting = check->isEnabled();
    // Start Firmware Upgrade while writing shows the running upgrade as it is.
    chooseMenuItem(main, "startFirmwareUpgradeAction");
    valueAfterReopen = bar->value();
    boxEnabledAfterReopen = box->isEnabled();
    QTimer::singleShot(0, cancel, [cancel] { cancel->click(); });
  });
  upgrade->click();
  QObject::disconnect(watch);

  ASSERT_TRUE(clicked);
  EXPECT_EQ(checkEnabledWhileWriting, std::optional<bool>(false));
  EXPECT_EQ(valueAfterReopen, std::optional<int>(3));
  EXPECT_EQ(boxEnabledAfterReopen, std::optional<bool>(false));
  EXPECT_EQ(dialogs.confirmations.size(), 1);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].startsWith("Firmware upgrade stopped."));
  EXPECT_TRUE(logLines().contains("Firmware upgrade stopped; the pedal waits in its bootloader."));
  EXPECT_FALSE(bootloader->goAddress().has_value());
  EXPECT_TRUE(pedal->inBootloader());
  EXPECT_TRUE(upgrade->isEnabled());
  EXPECT_TRUE(check->isEnabled());
  ASSERT_TRUE(check->isChecked());

  dialogs.messages.clear();
  dialogs.confirmations.clear();
  pedal->clearReceived();
  const qsizetype logStart = logLines().size();
  upgrade->click();

  const std::vector<std::uint8_t> firmware = image("FIRMWARE_6");
  EXPECT_EQ(flash.read(FlashMemory::kBase, firmware.size()).value(), firmware);
  EXPECT_EQ(flash.read(0x0801FC00, 8).value(), record(6));
  EXPECT_EQ(bootloader->goAddress(), std::optional<std::uint32_t>(FlashMemory::kBase));
  EXPECT_FALSE(pedal->inBootloader());
  EXPECT_TRUE(dialogs.confirmations.isEmpty());
  EXPECT_EQ(dialogs.messages, QStringList{kComplete});
  // The retry asks the bootloader who it is first and ends with Go to the flash base.
  const std::vector<std::uint8_t>& sent = pedal->received();
  const std::vector<std::uint8_t> getAndGetId{0x00, 0xFF, 0x02, 0xFD};
  const std::vector<std::uint8_t> go{0x21, 0xDE, 0x08, 0x00, 0x00, 0x00, 0x08};
  ASSERT_GT(sent.size(), firmware.size());
  EXPECT_TRUE(std::search(sent.begin(), sent.begin() + 16, getAndGetId.begin(), getAndGetId.end()) != sent.begin() + 16);
  EXPECT_TRUE(std::equal(go.begin(), go.end(), sent.end() - static_cast<std::ptrdiff_t>(go.size())));
  const QStringList retryLog = logLines().mid(logStart);
  EXPECT_TRUE(retryLog.contains("The written firmware matches Firmware_6."));
  EXPECT_TRUE(retryLog.contains("SEND GO COMMAND"));
  EXPECT_EQ(retryLog.filter(QRegularExpression("^Firmware_6 written: 53640 bytes in .* s, check: matches; the pedal "
                                               "restarted\\.$"))
                .size(),
            1);
}

// A pedal in its bootloader over a flash with the given timing, the editor connected to
// it in upgrade mode and the firmware window open with Firmware_6 chosen.
class SlowFlashTest : public EditorFixture {
 protected:
  void openWindowOver(marrowen::pedal::FlashTiming timing) {
    slowFlash = std::make_unique<marrowen::pedal::FlashMemory>(timing);
    marrowen::pedal::EmulatedPedalOptions options;
    options.startInBootloader = true;
    auto boot = std::make_unique<marrowen::pedal::Stm32Bootloader>(*slowFlash);
    slow = boot.get();
    driver.addDevice(std::make_shared<marrowen::pedal::EmulatedPedal>(clock, options, std::move(boot)), "MK3S",
                     "FT230X Basic UART");
    startEditor();
    window = app->firmwareWindow();
    action("upgradeModeAction")->trigger();
    chooseMenuItem(main, "connectAction");
    chooseMenuItem(main, "startFirmwareUpgradeAction");
    ASSERT_TRUE(window->isVisible());
    auto* box = findWidget<QComboBox>(window, "firmwareBox");
    box->setCurrentIndex(box->findText("Firmware_6"));
    dialogs.messages.clear();
  }

  std::unique_ptr<marrowen::pedal::FlashMemory> slowFlash;
  marrowen::pedal::Stm32Bootloader* slow = nullptr;
  FirmwareWindow* window = nullptr;
};

// A pedal whose erase takes far longer than a step may (on a timed wire): Cancel does not
// wait out the erase's long budget; the stop comes after a short grace, nothing more is
// sent, and the window is ready for another try.
TEST_F(SlowFlashTest, CancelDuringALongEraseStopsSoon) {
  // 128 pages of 100 ms: the erase takes its cap of 10 s.
  openWindowOver(marrowen::pedal::FlashTiming{100000, 10000000, 60});
  auto* cancel = findWidget<QPushButton>(window, "cancelButton");
  QTimer::singleShot(300, cancel, [cancel] { cancel->click(); });
  QElapsedTimer elapsed;
  elapsed.start();
  findWidget<QPushButton>(window, "upgradeButton")->click();

  EXPECT_LT(elapsed.elapsed(), 6000);  // the erase alone takes 10 s
  EXPECT_EQ(dialogs.confirmations.size(), 1);
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].startsWith("Firmware upgrade stopped.")) << dialogs.messages[0].toStdString();
  EXPECT_TRUE(logLines().contains("Start Erase Command"));
  EXPECT_FALSE(logLines().contains("SEND WRITE COMMAND"));
  EXPECT_FALSE(slow->goAddress().has_value());
  EXPECT_EQ(findWidget<QLabel>(window, "upgradeStatusLabel")->text(), "Upgrade stopped");
  EXPECT_TRUE(findWidget<QPushButton>(window, "upgradeButton")->isEnabled());
  EXPECT_TRUE(action("disconnectAction")->isEnabled());
}

// An erase whose wait was broken off still answers when it ends. A retry after that
// answer came must not take it for the answer to its own Get: the stale byte is
// discarded and the retry upgrades the pedal.
TEST_F(SlowFlashTest, ARetryAfterTheLateEraseAnswerUpgrades) {
  // 128 pages of 30 ms: the erase takes its cap of 3 s, longer than Cancel's grace.
  openWindowOver(marrowen::pedal::FlashTiming{30000, 3000000, 60});
  auto* cancel = findWidget<QPushButton>(window, "cancelButton");
  QTimer::singleShot(300, cancel, [cancel] { cancel->click(); });
  QElapsedTimer sinceErase;
  sinceErase.start();
  findWidget<QPushButton>(window, "upgradeButton")->click();
  ASSERT_EQ(findWidget<QLabel>(window, "upgradeStatusLabel")->text(), "Upgrade stopped");
  ASSERT_FALSE(logLines().contains("SEND WRITE COMMAND"));

  // The erase's late ACK is on the line before the player tries again.
  QTest::qWait(static_cast<int>(std::max<qint64>(0, 3500 - sinceErase.elapsed())));
  dialogs.messages.clear();
  findWidget<QPushButton>(window, "upgradeButton")->click();

  EXPECT_TRUE(logLines().contains("discarded 1 bytes of an earlier reply"));
  EXPECT_TRUE(logLines().contains("bootloader version: 2.2"));
  const QByteArray six = readCarriedResource(QStringLiteral("FIRMWARE_6")).value();
  EXPECT_EQ(slowFlash->read(FlashMemory::kBase, static_cast<std::size_t>(six.size())).value(),
            std::vector<std::uint8_t>(six.begin(), six.end()));
  EXPECT_EQ(slow->goAddress(), std::optional<std::uint32_t>(FlashMemory::kBase));
  EXPECT_EQ(dialogs.messages, QStringList{"Firmware Upgrade Complete, device will now restart"});
}

// The check box is kept in the settings folder: unticked, the next run starts without the
// check and restarts the pedal without reading its flash back. A choice that cannot be
// saved is said, and holds for the run.
TEST_F(FirmwareUpgradeTest, TheCheckChoiceIsRememberedAcrossRuns) {
  const UserSettings settings;
  const QString file = settings.firmwareCheckFile();
  auto* check = findWidget<QCheckBox>(window, "checkFirmwareBox");
  EXPECT_TRUE(check->isChecked());
  EXPECT_FALSE(QFile::exists(file));

  ASSERT_TRUE(QDir().mkpath(file));  // a folder where the file belongs
  check->click();
  EXPECT_FALSE(check->isChecked());
  EXPECT_EQ(dialogs.messages, QStringList{"Could not save the firmware check setting to \"" +
                                          QDir::toNativeSeparators(file) +
                                          "\": it is not a regular file. Nothing was written. The choice holds "
                                          "until the editor closes."});
  ASSERT_TRUE(QDir().rmdir(file));
  dialogs.messages.clear();
  check->click();
  EXPECT_EQ(readBytes(file), "YES");
  check->click();
  EXPECT_EQ(readBytes(file), "NO");
  EXPECT_TRUE(dialogs.messages.isEmpty());

  app.reset();
  startEditor();
  window = app->firmwareWindow();
  connectAndChoose("Firmware_6");
  EXPECT_FALSE(findWidget<QCheckBox>(window, "checkFirmwareBox")->isChecked());
  bootloader->faults().readProtected = true;  // a read back would be refused and warned about
  findWidget<QPushButton>(window, "upgradeButton")->click();

  EXPECT_EQ(dialogs.messages, QStringList{kComplete});
  EXPECT_EQ(bootloader->goAddress(), std::optional<std::uint32_t>(FlashMemory::kBase));
  EXPECT_TRUE(logLines().contains("The written firmware was not checked (the check is switched off)."));
  EXPECT_TRUE(logLines().filter("Warning:").isEmpty());
  EXPECT_EQ(logLines().filter(QRegularExpression("^Firmware_6 written: 53640 bytes in .* s, check: not checked "
                                                 "\\(switched off\\); the pedal restarted\\.$"))
                .size(),
            1);
  EXPECT_EQ(readBytes(file), "NO");
}

}  // namespace

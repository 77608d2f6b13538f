// A pedal left waiting in its bootloader: Request says where it may be and what to do,
// a Connect in Upgrade Mode reads what its flash holds (and writes nothing), and the
// window offers the restart into a known, whole firmware or else the upgrade.
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <optional>

#include "editor/command_report.h"
#include "editor/find_widget.h"
#include "editor/firmware_window.h"
#include "editor_fixture.h"
#include "resources/carried_resources.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using marrowen::pedal::BootloaderStep;
using marrowen::pedal::EmulatedPedal;
using marrowen::pedal::EmulatedPedalOptions;
using marrowen::pedal::FlashMemory;

constexpr std::uint32_t kRecordAddress = 0x0801FC00;

const QString kNoAnswerText = QStringLiteral(
    "The pedal did not answer the Request. It may be waiting in its bootloader, for example after a firmware "
    "upgrade that was cancelled or did not finish. To start it again: choose Connection > Disconnect, check "
    "Firmware Upgrade > Upgrade Mode, choose Connection > Connect, then click \"Restart the pedal\". If the pedal "
    "is not in its bootloader, check the USB cable and that the pedal is switched on, then click Request again.");

Bytes carriedImage(const char* name) {
  const QByteArray bytes = readCarriedResource(QString::fromLatin1(name)).value();
  return {bytes.begin(), bytes.end()};
}

// Read Memory as the bootloader's protocol frames it: the command and its complement, the
// address most significant byte first with its XOR, then N - 1 and its complement.
void appendRead(Bytes& wire, std::uint32_t address, std::size_t count) {
  const Bytes a{std::uint8_t(address >> 24), std::uint8_t(address >> 16), std::uint8_t(address >> 8),
                std::uint8_t(address)};
  wire.insert(wire.end(), {0x11, 0xEE});
  wire.insert(wire.end(), a.begin(), a.end());
  wire.push_back(std::uint8_t(a[0] ^ a[1] ^ a[2] ^ a[3]));
  const auto n = std::uint8_t(count - 1);
  wire.insert(wire.end(), {n, std::uint8_t(~n)});
}

class RecoveryTest : public EditorFixture {
 protected:
  // A pedal that waits in its bootloader, its flash holding `image` and the record of `number`.
  void startWithFlash(const Bytes& image, std::optional<std::uint8_t> number) {
    EmulatedPedalOptions options;
    options.startInBootloader = true;
    pedal = addPedal("MK3A", "FT230X Basic UART", options);
    pedal->state().firmwareVersion = 4;  // the application's number until Go reads the record
    if (!image.empty()) ASSERT_TRUE(flash.program(FlashMemory::kBase, image));
    if (number) ASSERT_TRUE(flash.program(kRecordAddress, Bytes{0, 0, 0, 0, 0, 0, 0, *number}));
    startEditor();
  }

  void connectInUpgradeMode() {
    chooseMenuItem(main, "upgradeModeAction");
    chooseMenuItem(main, "connectAction");
    ASSERT_EQ(app->controller().state(), ConnectionState::Bootloader);
  }

  QPushButton* button(const char* name) const { return findWidget<QPushButton>(main, name); }
  QString statusLine() const { return findWidget<QLabel>(main, "outcomeLabel")->text(); }

  std::shared_ptr<EmulatedPedal> pedal;
};

TEST_F(RecoveryTest, APedalLeftInItsBootloaderIsRecognisedAndRestartedIntoItsFirmware) {
  const Bytes firmware = carriedImage("FIRMWARE_6");
  startWithFlash(firmware, 6);

  // Connected as usual, the pedal says nothing to a Request: the player learns where it
  // may be and what to do, and nothing but the request went out.
  app->controller().link().applicationReplyLimitMs = 300;
  connectAndRequest();
  EXPECT_EQ(pedal->received(), (Bytes{0x02, 0x00}));
  EXPECT_EQ(dialogs.messages, QStringList{kNoAnswerText});
  EXPECT_TRUE(statusLine().endsWith("Request failed: no answer within 0.3 s")) << statusLine().toStdString();
  EXPECT_FALSE(button("restartPedalButton")->isVisibleTo(main));

  chooseMenuItem(main, "disconnectAction");
  pedal->clearReceived();
  dialogs.messages.clear();
  connectInUpgradeMode();

  // Only reads: the sync byte, the record, the image block by block, the record again.
  Bytes expected{0x7F};
  appendRead(expected, kRecordAddress, 8);
  for (std::size_t offset = 0; offset < firmware.size(); offset += 256)
    appendRead(expected, FlashMemory::kBase + std::uint32_t(offset), std::min<std::size_t>(256, firmware.size() - offset));
  appendRead(expected, kRecordAddress, 8);
  EXPECT_EQ(pedal->received(), expected);
  EXPECT_EQ(dialogs.messages, QStringList{"Connection to bootloader succeeded, ready for firmware upgrade"});
  EXPECT_TRUE(logLines().contains("The pedal's flash holds Firmware 6."));
  EXPECT_TRUE(statusLine().endsWith(
      "Pedal waiting in its bootloader with Firmware 6: click Restart the pedal, or upgrade its firmware"))
      << statusLine().toStdString();
  EXPECT_NE(statusLine(), QString::fromLatin1(kNoPedalHint));
  ASSERT_TRUE(button("restartPedalButton")->isVisibleTo(main));
  EXPECT_EQ(button("restartPedalButton")->text(), "Restart the pedal");
  EXPECT_FALSE(button("offerUpgradeButton")->isVisibleTo(main));
  EXPECT_FALSE(bootloader->goAddress().has_value());
  EXPECT_TRUE(pedal->inBootloader());

  // Restart: Go and the flash base, nothing else.
  pedal->clearReceived();
  clickButton(main, "restartPedalButton");
  EXPECT_EQ(pedal->received(), (Bytes{0x21, 0xDE, 0x08, 0x00, 0x00, 0x00, 0x08}));
  EXPECT_EQ(bootloader->goAddress(), std::optional<std::uint32_t>(FlashMemory::kBase));
  EXPECT_FALSE(pedal->inBootloader());
  EXPECT_TRUE(logLines().contains("The pedal was restarted into Firmware 6."));
  EXPECT_TRUE(statusLine().endsWith("The pedal restarted into Firmware 6: click Request to read its settings"))
      << statusLine().toStdString();
  EXPECT_TRUE(dialogs.messages.size() == 1) << dialogs.messages.join('|').toStdString();
  EXPECT_FALSE(button("restartPedalButton")->isVisibleTo(main));
  EXPECT_FALSE(action("upgradeModeAction")->isChecked());
  EXPECT_FALSE(action("startFirmwareUpgradeAction")->isEnabled());
  ASSERT_TRUE(button("requestButton")->isEnabled());

  // The application answers again, with the number the record holds.
  clickButton(main, "requestButton");
  EXPECT_EQ(findWidget<QLabel>(main, "firmwareVersionLabel")->text(), "Firmware Version: 06");
  EXPECT_TRUE(statusLine().endsWith("Settings read from the pedal")) << statusLine().toStdString();
}

// A Go that the bootloader refuses is said as such; the pedal still waits in its
// bootloader and the restart stays on offer until it succeeds.
TEST_F(RecoveryTest, ARefusedGoKeepsTheOfferAndASecondClickRestarts) {
  startWithFlash(carriedImage("FIRMWARE_5"), 5);
  connectInUpgradeMode();
  ASSERT_TRUE(button("restartPedalButton")->isVisibleTo(main));
  bootloader->faults().nackStep = BootloaderStep::GoAddress;
  dialogs.messages.clear();
  clickButton(main, "restartPedalButton");

  EXPECT_EQ(dialogs.messages,
            QStringList{"The pedal did not restart: The bootloader answered NOT ACK (1F) to the Go address. It still "
                        "waits in its bootloader; click \"Restart the pedal\" again, or switch the pedal off and on."});
  EXPECT_TRUE(pedal->inBootloader());
  EXPECT_EQ(app->controller().state(), ConnectionState::Bootloader);
  EXPECT_TRUE(statusLine().endsWith("Restart failed: the pedal's answer could not be used")) << statusLine().toStdString();
  EXPECT_FALSE(button("requestButton")->isEnabled());
  ASSERT_TRUE(button("restartPedalButton")->isVisibleTo(main));
  ASSERT_TRUE(button("restartPedalButton")->isEnabled());

  pedal->clearReceived();
  clickButton(main, "restartPedalButton");
  EXPECT_EQ(pedal->received(), (Bytes{0x21, 0xDE, 0x08, 0x00, 0x00, 0x00, 0x08}));
  EXPECT_FALSE(pedal->inBootloader());
  EXPECT_EQ(pedal->state().firmwareVersion, 5);
  EXPECT_TRUE(button("requestButton")->isEnabled());
}

// A Disconnect while the flash is being read ends the read; nothing is offered for a pedal
// that is no longer connected.
TEST_F(RecoveryTest, DisconnectWhileTheFlashIsReadOffersNothing) {
  startWithFlash(carriedImage("FIRMWARE_6"), 6);
  QObject::connect(&app->controller(), &EditorController::commandStarted, main, [this](const CommandNames& names) {
    if (names.command == "Reading the pedal's flash")
      QTimer::singleShot(0, main, [this] { chooseMenuItem(main, "disconnectAction"); });
  });
  chooseMenuItem(main, "upgradeModeAction");
  chooseMenuItem(main, "connectAction");

  EXPECT_EQ(app->controller().state(), ConnectionState::Closed);
  EXPECT_FALSE(button("restartPedalButton")->isVisibleTo(main));
  EXPECT_FALSE(button("offerUpgradeButton")->isVisibleTo(main));
  EXPECT_EQ(statusLine(), QString::fromLatin1(kNoPedalHint));
  EXPECT_FALSE(bootloader->goAddress().has_value());
  EXPECT_FALSE(logLines().contains("The pedal's flash holds Firmware 6."));
}

// What the flash holds when Go would not start a firmware the editor knows whole.
struct UnknownFlash {
  const char* what;
  const char* image;                  // carried image in the flash; null for none
  std::optional<std::uint8_t> record;  // the record's number; none for an erased record
  std::optional<std::uint32_t> flipped;  // a byte of the image stored wrong
  bool readProtected;
  const char* found;                  // the log's line starts so
  long silentAfterCommands = -1;      // the bootloader falls silent after this many commands
};

constexpr const char* kWithoutKnownFirmware =
    "Pedal waiting in its bootloader without a firmware the editor knows: click Upgrade the firmware";

void PrintTo(const UnknownFlash& c, std::ostream* out) { *out << c.what; }

class RecoveryOfferTest : public RecoveryTest, public ::testing::WithParamInterface<UnknownFlash> {};

TEST_P(RecoveryOfferTest, AFlashWithoutAWholeKnownFirmwareGetsTheUpgradeOfferAndNoGo) {
  const UnknownFlash& c = GetParam();
  Bytes image = c.image ? carriedImage(c.image) : Bytes{};
  if (c.flipped) image[*c.flipped - FlashMemory::kBase] ^= 0x01;
  startWithFlash(image, c.record);
  bootloader->faults().readProtected = c.readProtected;
  bootloader->faults().silentAfterCommands = c.silentAfterCommands;
  connectInUpgradeMode();

  const QStringList log = logLines();
  EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](const QString& l) { return l.startsWith(c.found); }))
      << c.what << ": " << log.join('\n').toStdString();
  EXPECT_FALSE(button("restartPedalButton")->isVisibleTo(main)) << c.what;
  ASSERT_TRUE(button("offerUpgradeButton")->isVisibleTo(main)) << c.what;
  EXPECT_EQ(button("offerUpgradeButton")->text(), "Upgrade the firmware");
  EXPECT_TRUE(statusLine().endsWith(c.silentAfterCommands < 0
                                        ? kWithoutKnownFirmware
                                        : "Pedal waiting in its bootloader; its flash could not be read (see the "
                                          "debug log): click Upgrade the firmware"))
      << statusLine().toStdString();
  // Nothing but reads went out: no Go, no write, no erase.
  const Bytes& wire = pedal->received();
  for (std::uint8_t command : {0x21, 0x31, 0x43})
    EXPECT_EQ(std::search(wire.begin(), wire.end(), Bytes{command, std::uint8_t(~command)}.begin(),
                          Bytes{command, std::uint8_t(~command)}.end()),
              wire.end())
        << c.what << ": command " << int(command);
  EXPECT_FALSE(bootloader->goAddress().has_value());
  EXPECT_TRUE(pedal->inBootloader());

  clickButton(main, "offerUpgradeButton");
  EXPECT_TRUE(app->firmwareWindow()->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Flashes, RecoveryOfferTest,
    ::testing::Values(
        UnknownFlash{"erased flash", nullptr, std::nullopt, std::nullopt, false,
                     "The pedal's flash holds no firmware record"},
        UnknownFlash{"an image whose record was never written", "FIRMWARE_5", std::nullopt, std::nullopt, false,
                     "The pedal's flash holds no firmware record"},
        UnknownFlash{"a record the editor does not carry", "FIRMWARE_6", 9, std::nullopt, false,
                     "The pedal's flash holds Firmware 9, which this editor does not carry."},
        UnknownFlash{"a byte stored wrong", "FIRMWARE_6", 6, 0x08003456, false,
                     "The pedal's flash does not hold a whole Firmware 6: The firmware in the pedal differs from the "
                     "image at address 0x08003456"},
        UnknownFlash{"the other firmware image under this record", "FIRMWARE_5", 6, std::nullopt, false,
                     "The pedal's flash does not hold a whole Firmware 6: The firmware in the pedal differs"},
        UnknownFlash{"read protection", "FIRMWARE_6", 6, std::nullopt, true,
                     "The pedal does not let its flash be read (read protection)"},
        UnknownFlash{"a bootloader that stops answering half-way", "FIRMWARE_6", 6, std::nullopt, false,
                     "The pedal's flash could not be read to its end. The check of the written firmware failed: The "
                     "bootloader did not",
                     20}),
    [](const ::testing::TestParamInfo<UnknownFlash>& info) { return std::to_string(info.index); });

// A Request that gets no value back points at the bootloader, whether the bootloader
// ignores the request (not synchronised) or refuses it with NOT ACK (synchronised, as after
// a Cancel). Only the request is sent: a read never changes the pedal.
TEST_F(RecoveryTest, ARequestWithoutAnswerSaysThePedalMayWaitInItsBootloader) {
  startWithFlash({}, std::nullopt);
  app->controller().link().applicationReplyLimitMs = 300;
  // Synchronised: a Connect in Upgrade Mode greets it, a Disconnect leaves it so.
  connectInUpgradeMode();
  chooseMenuItem(main, "disconnectAction");
  chooseMenuItem(main, "upgradeModeAction");
  ASSERT_FALSE(app->controller().upgradeMode());
  chooseMenuItem(main, "connectAction");
  pedal->clearReceived();
  dialogs.messages.clear();
  clickButton(main, "requestButton");
  EXPECT_EQ(pedal->received(), (Bytes{0x02, 0x00}));
  EXPECT_EQ(dialogs.messages, QStringList{kNoAnswerText});
  EXPECT_TRUE(pedal->inBootloader());
  EXPECT_TRUE(statusLine().endsWith("Request failed: the pedal's answer could not be used")) << statusLine().toStdString();
}

// An application that answers only part of the state keeps the words of its own fault.
TEST_F(RecoveryTest, AShortAnswerFromTheApplicationIsNotTakenForTheBootloader) {
  pedal = addPedal();
  pedal->replyFaults().shortReplyEntries = 40;
  startEditor();
  connectAndRequest();
  EXPECT_EQ(dialogs.messages, QStringList{"The pedal's reply was incomplete (40 of 81 bytes). Nothing was changed; "
                                          "please try Request again."});
}

}  // namespace

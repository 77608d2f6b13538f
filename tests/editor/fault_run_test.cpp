// The editor through every pedal command while the pedal misbehaves in turn: unplugged at
// a random byte, silent, slow, cut short, answering with line noise. Each run must end
// within its bounds with at most one message, leave the preset and settings files whole,
// and the editor must work again once the pedal is back.
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <functional>
#include <random>

#include "core/preset_file.h"
#include "editor/dial_widget.h"
#include "editor/find_widget.h"
#include "editor/panel_window.h"
#include "editor/user_settings.h"
#include "editor_fixture.h"
#include "file_bytes.h"

namespace {

using marrowen::pedal::EmulatedPedal;

// What a command waits for; a fault spoils the answers up to its level.
enum class Waits { Nothing, AnyAnswer, StateReply };

struct Fault {
  const char* name;
  std::function<void(EmulatedPedal&, std::mt19937&)> inject;
  bool unplugs;  // the pedal is gone afterwards
  Waits spoils;  // the commands that wait for at least this cannot use their answer
};

struct Command {
  const char* name;
  std::function<void()> run;
  Waits waits;
};

bool spoiled(const Fault& fault, const Command& command) {
  if (fault.spoils == Waits::Nothing || command.waits == Waits::Nothing) return false;
  // Silence spoils every answer; a short state reply or line noise only the state reply
  // (the upload and the EEPROM read show whatever the pedal sent).
  return fault.spoils == Waits::AnyAnswer || command.waits == Waits::StateReply;
}

class FaultRunTest : public EditorFixture {
 protected:
  void SetUp() override {
    pedal = addPedal();
    startEditor();
    // Short limits keep the run quick; the bounds below follow from them.
    app->controller().link().applicationReplyLimitMs = kLimitMs;
    main->uploadAnswerLimitMs = kLimitMs;
    knowFactoryAddresses();
    app->controller().chooseEffect(QStringLiteral("Marrowen MK3 0008"));
    connect();
  }

  void connect() {
    chooseMenuItem(main, "scanAction");
    chooseMenuItem(main, "connectAction");
    ASSERT_TRUE((app->controller().state() != ConnectionState::Closed));
    clickButton(main, "requestButton");
    ASSERT_TRUE(findWidget<QPushButton>(main, "assignButton")->isEnabled());
  }

  static constexpr int kLimitMs = 300;
  std::shared_ptr<EmulatedPedal> pedal;
};

TEST_F(FaultRunTest, EveryCommandUnderEveryFaultEndsInTimeWithOneMessageAndTheEditorRecovers) {
  std::mt19937 random(2026);
  const QString preset = home.path() + QStringLiteral("/kept.txt");
  writeBytes(preset, QByteArray::fromStdString(marrowen::buildPresetFileBytes({0x00400000, 1, 2, 3})));
  const QByteArray presetBytes = readBytes(preset);
  const QString styleFile = UserSettings().styleFile();
  const QByteArray styleBytes = readBytes(styleFile);

  const Fault faults[] = {
      {"unplug at a random byte",
       [](EmulatedPedal& p, std::mt19937& r) {
         p.faults().unplugAfterBytesReceived = std::uniform_int_distribution<long>(1, 6)(r);
       },
       true, Waits::Nothing},
      {"silence", [](EmulatedPedal& p, std::mt19937&) { p.replyFaults().extraDelayMs = 100000; }, false,
       Waits::AnyAnswer},
      {"slow answer", [](EmulatedPedal& p, std::mt19937&) { p.replyFaults().extraDelayMs = kLimitMs / 2; }, false,
       Waits::Nothing},
      {"short answer", [](EmulatedPedal& p, std::mt19937&) { p.replyFaults().shortReplyEntries = 40; }, false,
       Waits::StateReply},
      {"line noise", [](EmulatedPedal& p, std::mt19937&) { p.replyFaults().noise = {0xFF, 0xFE, 0xFA, 0xFF}; }, false,
       Waits::StateReply},
  };
  PanelWindow* panel = app->panelWindow();
  auto* console = app->consoleWindow();
  const Command commands[] = {
      {"Request", [&] { clickButton(main, "requestButton"); }, Waits::StateReply},
      {"Upload", [&] { clickButton(main, "uploadButton"); }, Waits::AnyAnswer},
      {"Read E2P",
       [&] {
         findWidget<QLineEdit>(console, "startAddressField")->setText("0");
         findWidget<QLineEdit>(console, "endAddressField")->setText("15");
         findWidget<QPushButton>(console, "readEepromButton")->click();
       },
       Waits::AnyAnswer},
      {"Assign", [&] { clickButton(main, "assignButton"); }, Waits::Nothing},
      {"Set Footswitch Mode", [&] { clickButton(main, "setFootswitchModeButton"); }, Waits::Nothing},
      {"Save Parameters", [&] { clickButton(main, "saveParametersButton"); }, Waits::Nothing},
      {"Set Tuning", [&] { clickButton(main, "setTuningButton"); }, Waits::Nothing},
      {"Upload Tuning Data", [&] { chooseMenuItem(main, "uploadTuningDataAction"); }, Waits::Nothing},
      {"MIDI channel", [&] { findWidget<QMenu>(main, "midiChannelMenu")->actions().at(5)->trigger(); }, Waits::Nothing},
      {"Send", [&] {
         findWidget<QLineEdit>(console, "rawAddressField")->setText("000A");
         findWidget<QLineEdit>(console, "rawDataField")->setText("00400000");
         findWidget<QPushButton>(console, "sendButton")->click();
       },
       Waits::Nothing},
      {"turn Input Level", [&] {
         auto* dial = findWidget<DialWidget>(panel, "inputLevelDial");
         typeLevel(dial, dial->level() == 510 ? 0 : 510);
       },
       Waits::Nothing},
      {"Load Preset", [&] {
         dialogs.files = {preset};
         chooseMenuItem(main, "loadPresetAction");
       },
       Waits::Nothing},
  };

  for (const Fault& fault : faults) {
    for (const Command& command : commands) {
      SCOPED_TRACE(std::string(fault.name) + " / " + command.name);
      fault.inject(*pedal, random);
      dialogs.messages.clear();
      QElapsedTimer clock;
      clock.start();
      command.run();
      app->controller().checkPedalPresent();  // as the window's one-second watch would
      // The longest command, the algorithm upload, waits its limit once.
      EXPECT_LT(clock.elapsed(), 4 * kLimitMs + 1500);

      const bool gone = fault.unplugs && !pedal->attached();
      const bool told = gone || spoiled(fault, command);
      const QStringList messages = dialogs.messages.filter(QRegularExpression(QStringLiteral("^(?!File loaded)")));
      if (told)
        EXPECT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
      else
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
      if (gone) {
        EXPECT_TRUE(action("connectAction")->isEnabled());
      }

      // Back to a healthy pedal: the editor works again.
      pedal->replug();
      pedal->replyFaults() = {};
      if (!(app->controller().state() != ConnectionState::Closed)) {
        dialogs.messages.clear();
        connect();
      }
      dialogs.messages.clear();
      clickButton(main, "requestButton");
      EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join(" | ").toStdString();
      EXPECT_TRUE(findWidget<QPushButton>(main, "assignButton")->isEnabled());
    }
  }
  EXPECT_EQ(readBytes(preset), presetBytes);
  EXPECT_EQ(readBytes(styleFile), styleBytes);
}

}  // namespace

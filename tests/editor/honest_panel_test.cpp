// Values the panel shows that the pedal does not hold are marked, and offered on Connect.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/preset_file.h"
#include "editor/find_widget.h"
#include "editor/panel_window.h"
#include "editor/user_settings.h"
#include "editor_fixture.h"
#include "file_bytes.h"

namespace {

using marrowen::PresetValues;

constexpr std::uint32_t level(int n) { return std::uint32_t(n) << 13; }

class HonestPanelTest : public EditorFixture {
 protected:
  void SetUp() override {
    pedal = addPedal();
    startEditor();
    knowFactoryAddresses();
    // The editor starts with all values zero: the preset changes three of them.
    loaded = PresetValues{};
    loaded[0] = level(100);     // Dry: the panel sends it live
    loaded[10] = level(900);    // Input Level: sent live too
    loaded[5] = 20;             // Low Pass: the pedal's own knob, never sent
    file = UserSettings().makerFolder() + "/marrowen_mk3_folder/Preset/loaded.txt";
    writeBytes(file, QByteArray::fromStdString(marrowen::buildPresetFileBytes(loaded)));
  }
  void loadWhileDisconnected() {
    dialogs.files.push_back(file);
    action("loadPresetAction")->trigger();
    ASSERT_EQ(app->controller().settings().values(), loaded);
  }
  QLabel* note() const { return findWidget<QLabel>(app->panelWindow(), "notOnPedalLabel"); }

  std::shared_ptr<marrowen::pedal::EmulatedPedal> pedal;
  PresetValues loaded{};
  QString file;
};

TEST_F(HonestPanelTest, APresetLoadedWithoutThePedalIsMarkedAndYesOnConnectSendsIt) {
  loadWhileDisconnected();
  EXPECT_FALSE(note()->isHidden());
  EXPECT_EQ(note()->text(), "Not on the pedal: Dry, Low Pass, Input Level.");

  dialogs.confirmations.clear();
  dialogs.answers = {true};
  pedal->clearReceived();
  action("connectAction")->trigger();
  ASSERT_TRUE(app->controller().pedalConnected());
  EXPECT_EQ(dialogs.confirmations,
            QStringList{"Not on the pedal: Dry, Low Pass, Input Level. Send the panel's values to the pedal? No reads "
                        "the pedal's settings instead."});
  // Exactly the loaded values of the parameters the panel sends; Low Pass stays marked.
  EXPECT_EQ(pedal->received(), (std::vector<std::uint8_t>{0x01, 0x00, 0x0B, 0x00, 0x0C, 0x80, 0x00,
                                                          0x01, 0x00, 0x0A, 0x00, 0x70, 0x80, 0x00}));
  EXPECT_EQ(note()->text(), "Not on the pedal: Low Pass.");

  // A Request replaces the values with the pedal's own: nothing is marked any more.
  QTest::mouseClick(findWidget<QPushButton>(main, "requestButton"), Qt::LeftButton);
  EXPECT_TRUE(note()->isHidden());
  EXPECT_EQ(app->controller().settings().values()[5], pedal->blockValue(5));
}

TEST_F(HonestPanelTest, NoOnConnectReadsThePedalInstead) {
  const std::uint32_t pedalDry = pedal->blockValue(0);
  loadWhileDisconnected();
  dialogs.answers = {false};
  pedal->clearReceived();
  action("connectAction")->trigger();
  ASSERT_TRUE(app->controller().pedalConnected());
  ASSERT_GE(pedal->received().size(), 2u);
  EXPECT_EQ(pedal->received()[0], 0x02) << "a Request, not a write";
  for (int i = 0; i < 15; ++i) EXPECT_EQ(app->controller().settings().values()[std::size_t(i)], pedal->blockValue(i)) << i;
  EXPECT_TRUE(note()->isHidden());
  EXPECT_EQ(pedal->blockValue(0), pedalDry) << "the pedal keeps its own value";
}

TEST_F(HonestPanelTest, NothingIsAskedWhenThePanelHoldsThePedalsValues) {
  action("connectAction")->trigger();
  ASSERT_TRUE(app->controller().pedalConnected());
  EXPECT_TRUE(dialogs.confirmations.isEmpty());
  // Loaded while connected: the live values are sent and only the pedal's own knob stays marked.
  dialogs.files.push_back(file);
  action("loadPresetAction")->trigger();
  EXPECT_EQ(note()->text(), "Not on the pedal: Low Pass.");
  EXPECT_EQ(pedal->blockValue(0), level(100));
}

}  // namespace

#pragma once
// An editor around one emulated pedal that waits in its bootloader, and the player's road
// to the firmware window.
#include <QComboBox>
#include <QStringList>
#include <vector>

#include "editor/find_widget.h"
#include "editor/firmware_window.h"
#include "editor_fixture.h"
#include "pedal/emulated_pedal.h"
#include "resources/carried_resources.h"

class FirmwareUpgradeTest : public EditorFixture {
 protected:
  virtual bool startsInBootloader() const { return true; }

  void SetUp() override {
    marrowen::pedal::EmulatedPedalOptions options;
    options.startInBootloader = startsInBootloader();
    // After an upgrade the player can bring it back to its bootloader with Upgrade Mode.
    options.syncEntersBootloader = true;
    pedal = addPedal("MK3A", "FT230X Basic UART", options);
    pedal->state().firmwareVersion = 4;  // what ran before the upgrade
    startEditor();
    window = app->firmwareWindow();
  }

  // The player's road up to the click on "Upgrade Firmware".
  void connectAndChoose(const QString& firmware) {
    action("upgradeModeAction")->trigger();
    ASSERT_TRUE(app->controller().upgradeMode());
    chooseMenuItem(main, "connectAction");
    ASSERT_TRUE(logLines().contains("received Byte: 79"));
    action("startFirmwareUpgradeAction")->trigger();
    ASSERT_TRUE(window->isVisible());
    findWidget<QComboBox>(window, "firmwareBox")->setCurrentIndex(findWidget<QComboBox>(window, "firmwareBox")->findText(firmware));
    dialogs.messages.clear();
  }

  std::vector<std::uint8_t> image(const char* name) {
    const QByteArray bytes = readCarriedResource(QString::fromLatin1(name)).value();
    return {bytes.begin(), bytes.end()};
  }

  std::shared_ptr<marrowen::pedal::EmulatedPedal> pedal;
  FirmwareWindow* window = nullptr;
};


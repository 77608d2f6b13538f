#pragma once
// A whole editor built around emulated devices and scripted dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QApplication>
#include <QMenu>
#include <memory>

#include "editor/console_window.h"
#include "editor/dial_widget.h"
#include "editor/editor_app.h"
#include "editor/editor_controller.h"
#include "editor/find_widget.h"
#include "editor/log_view.h"
#include "editor/main_window.h"
#include "link/emulated_driver.h"
#include "pedal/clock.h"
#include "pedal/emulated_pedal.h"
#include "pedal/flash_memory.h"
#include "pedal/stm32_bootloader.h"
#include "recording_dialogs.h"
#include "scripted_dialogs.h"

// Turns a live dial to a level as a player does: double-click, type the level, Enter.
inline void typeLevel(DialWidget* dial, int level) {
  QTest::mouseDClick(dial, Qt::LeftButton, Qt::NoModifier, dial->centre().toPoint());
  auto* entry = dial->findChild<QLineEdit*>(QStringLiteral("levelEntry"));
  ASSERT_NE(entry, nullptr);
  entry->selectAll();
  QTest::keyClicks(entry, QString::number(level));
  QTest::keyClick(entry, Qt::Key_Return);
}

class EditorFixture : public ::testing::Test {
 protected:
  // Builds the editor; call after adding the devices that are attached at start.
  void startEditor() {
    EditorOptions options;
    options.driver = &driver;
    options.dialogs = &dialogs;
    options.webVersionCheck = false;
    app = std::make_unique<EditorApp>(options);
    main = app->mainWindow();
  }
  void TearDown() override { app.reset(); }

  // An instantly answering pedal, with a system bootloader over `flash`, listed as a bridge.
  std::shared_ptr<marrowen::pedal::EmulatedPedal> addPedal(const char* serial = "MK3A",
                                                           const char* description = "FT230X Basic UART",
                                                           marrowen::pedal::EmulatedPedalOptions options = {}) {
    options.timed = false;
    auto boot = std::make_unique<marrowen::pedal::Stm32Bootloader>(flash);
    bootloader = boot.get();
    auto pedal = std::make_shared<marrowen::pedal::EmulatedPedal>(clock, options, std::move(boot));
    driver.addDevice(pedal, serial, description);
    return pedal;
  }

  // The settings know the addresses of the algorithm the emulated pedal runs, as if its
  // effect had been chosen.
  void knowFactoryAddresses() {
    for (int i = 0; i < marrowen::kParameterCount; ++i) {
      const int word = marrowen::kHeaderWordOfParameter[static_cast<std::size_t>(i)];
      if (word != 0)
        app->controller().settings().parameters.setAddress(
            static_cast<marrowen::ParameterIndex>(i),
            marrowen::pedal::EmulatedPedal::kFactoryHeader[static_cast<std::size_t>(word - 1)]);
    }
    app->controller().settings().addressesKnown = true;
  }

  // Connect, choose the first effect (the panel opens) and Request, as a player starts.
  void connectAndRequest() {
    chooseMenuItem(main, "connectAction");
    clickListEntry(findWidget<QListWidget>(main, "effectList"), 0);
    clickButton(main, "requestButton");
  }

  QAction* action(const char* name) const { return main->findChild<QAction*>(QString::fromLatin1(name)); }
  QStringList logLines() const { return app->consoleWindow()->log()->lines(); }

  // Start-up creates the per-user folders: keep them out of the real home.
  TemporaryHome home;
  marrowen::pedal::SteadyClock clock;
  marrowen::EmulatedFtDriver driver;
  marrowen::pedal::FlashMemory flash;
  marrowen::pedal::Stm32Bootloader* bootloader = nullptr;  // of the pedal added last
  ScriptedDialogs dialogs;
  std::unique_ptr<EditorApp> app;
  MainWindow* main = nullptr;
};

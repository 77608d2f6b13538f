#pragma once
// A whole editor built around emulated devices and scripted dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <memory>

#include "editor/debug_console.h"
#include "editor/editor_app.h"
#include "editor/log_view.h"
#include "editor/main_window.h"
#include "link/emulated_driver.h"
#include "pedal/clock.h"
#include "recording_dialogs.h"
#include "scripted_dialogs.h"

class EditorFixture : public ::testing::Test {
 protected:
  // Builds the editor; call after adding the devices that are attached at start.
  void startEditor() {
    EditorOptions options;
    options.driver = &driver;
    options.dialogs = &dialogs;
    options.webVersionCheck = false;
    app = std::make_unique<EditorApp>(options);
    main = app->formMain();
  }
  void TearDown() override { app.reset(); }

  QAction* action(const char* name) const { return main->findChild<QAction*>(QString::fromLatin1(name)); }
  QStringList logLines() const { return app->formPrint()->log()->lines(); }

  // Start-up creates the per-user folders: keep them out of the real home.
  TemporaryHome home;
  marrowen::pedal::SteadyClock clock;
  marrowen::EmulatedFtDriver driver;
  ScriptedDialogs dialogs;
  std::unique_ptr<EditorApp> app;
  TformMain* main = nullptr;
};

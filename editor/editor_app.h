#pragma once
// The editor as one object: the shared state (driver, transport, host services) built
// once and passed by reference, and the windows. Start-up builds only the main window; the
// panel, the console, the firmware window and the new-version notice are made when first
// needed, so the main window appears sooner and a player who never opens them pays nothing.
// Tests build a whole editor around an emulated pedal and scripted dialogs.
#include <QString>
#include <QStringList>
#include <memory>

#include "link/qt/qt_host.h"
#include "link/ft_driver.h"
#include "core/edit_history.h"
#include "core/pedal_settings.h"
#include "link/pedal_link.h"
#include "link/pedal_session.h"
#include "link/transport.h"

class Dialogs;
class MainWindow;
class FirmwareWindow;
class ConsoleWindow;
class PanelWindow;
class QWidget;
class NewVersionWindow;
class UpdaterMaintenanceWindow;
class UpdateCheck;
class ProgramStarter;
class WindowPlaces;

namespace marrowen {
class EmulatedFtDriver;
}

struct EditorOptions {
  // Use the emulated pedal instead of the serial ports; no web version check.
  bool demo = false;
  // Injected services; null means the real ones.
  marrowen::FtDriver* driver = nullptr;
  Dialogs* dialogs = nullptr;
  // The one-second web version check after start-up.
  bool webVersionCheck = true;
  // Starts the updater; null means the system's.
  ProgramStarter* starter = nullptr;
};

class EditorApp {
 public:
  explicit EditorApp(const EditorOptions& options);
  ~EditorApp();

  Dialogs& dialogs() { return *dialogs_; }
  marrowen::QtHost& host() { return host_; }
  marrowen::Transport& transport() { return transport_; }
  marrowen::PedalLink& link() { return link_; }
  // Every command to the pedal goes through the session.
  marrowen::PedalSession& session() { return session_; }
  // What the editor knows of the pedal's settings; the windows render it.
  marrowen::PedalSettings& settings() { return settings_; }
  // The player's changes to the values, to undo and redo, and the A/B compare slots.
  marrowen::EditHistory& history() { return history_; }
  marrowen::AbSlots& abSlots() { return abSlots_; }
  const EditorOptions& options() const { return options_; }

  MainWindow* mainWindow() const { return mainWindow_.get(); }
  // Each made on first use.
  FirmwareWindow* firmwareWindow();
  ConsoleWindow* consoleWindow();
  PanelWindow* panelWindow();
  NewVersionWindow* newVersionWindow();
  UpdaterMaintenanceWindow* updaterMaintenanceWindow() const { return updaterMaintenanceWindow_.get(); }
  UpdateCheck& updateCheck() { return *updateCheck_; }
  // Where the windows appear and the places the player left them.
  WindowPlaces& places() { return *places_; }

  // After a look change: every window made so far takes the sizes and fonts of the new
  // look and stays whole on the screen.
  void relayOutWindows();

  // True from a successful Connect on; a Disconnect does not clear it.
  bool deviceConnected() const;

  // The effect chosen last in the effect list; empty until the first choice.
  QString selectedEffectName;
  // Lines of the carried resource loaded last.
  QStringList resourceLines;
  // Loads a carried resource (name without regard to case) into resourceLines. When no
  // resource has that name the user is told "Resource NAME not found", resourceLines
  // keeps its content and the result is false: the asking operation stops there.
  bool loadResourceLines(const QString& name);

  // DebugLog / AppendLogLine of the console, for every window.
  void debugLog(const QString& text);
  void appendLogLine(const QString& text);

 private:
  EditorOptions options_;
  std::unique_ptr<Dialogs> ownDialogs_;
  Dialogs* dialogs_;
  std::unique_ptr<marrowen::FtDriver> ownDriver_;
  marrowen::QtHost host_;
  marrowen::Transport transport_;
  marrowen::PedalLink link_;
  marrowen::PedalSession session_;
  marrowen::PedalSettings settings_;
  marrowen::EditHistory history_;
  marrowen::AbSlots abSlots_;
  std::unique_ptr<MainWindow> mainWindow_;
  std::unique_ptr<FirmwareWindow> firmwareWindow_;
  std::unique_ptr<ConsoleWindow> consoleWindow_;
  std::unique_ptr<PanelWindow> panelWindow_;
  std::unique_ptr<ProgramStarter> ownStarter_;
  std::unique_ptr<NewVersionWindow> newVersionWindow_;
  std::unique_ptr<UpdaterMaintenanceWindow> updaterMaintenanceWindow_;
  std::unique_ptr<UpdateCheck> updateCheck_;
  std::unique_ptr<WindowPlaces> places_;
};

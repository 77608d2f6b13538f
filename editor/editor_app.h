#pragma once
// The editor as one object: it builds the shared services once (dialogs, driver,
// controller) and the windows, and wires what one window asks of another. Start-up builds
// only the main window; the panel, the console, the firmware window and the new-version
// notice are made when first needed, so the main window appears sooner and a player who
// never opens them pays nothing. Tests build a whole editor around an emulated pedal and
// scripted dialogs.
#include <QString>
#include <memory>

class ConsoleWindow;
class Dialogs;
class EditorController;
class FirmwareWindow;
class MainWindow;
class NewVersionWindow;
class PanelWindow;
class ProgramStarter;
class UpdateCheck;
class UpdaterMaintenanceWindow;
class WindowPlaces;

namespace marrowen {
class FtDriver;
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
  EditorController& controller() { return *controller_; }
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

 private:
  // After a look change: every window made so far takes the sizes and fonts of the new
  // look and stays whole on the screen.
  void relayOutWindows();
  // The panel of the chosen effect, beside the main window.
  void showPanel(const QString& effect);
  void openFirmwareWindow();
  // Quit: a running flash stops the way its Cancel stops it (after a Yes), a waiting
  // command is cancelled, every window goes and the main loop ends. A No to the flash
  // question keeps everything running.
  void quit();
  void debugLog(const QString& text);

  EditorOptions options_;
  std::unique_ptr<Dialogs> ownDialogs_;
  Dialogs* dialogs_;
  std::unique_ptr<marrowen::FtDriver> ownDriver_;
  std::unique_ptr<EditorController> controller_;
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

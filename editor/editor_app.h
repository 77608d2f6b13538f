#pragma once
// The editor as one object: the shared state (driver, transport, host services) built
// once and passed by reference, and the six windows created in their fixed order.
// Tests build a whole editor around an emulated pedal and scripted dialogs.
#include <QString>
#include <QStringList>
#include <memory>

#include "editor/qt_host.h"
#include "link/ft_driver.h"
#include "link/pedal_link.h"
#include "link/transport.h"

class Dialogs;
class TformMain;
class TformFirmwareUpgrade;
class TformPrint;
class TformFXsettings;
class QWidget;
class TformNewVersionMsg;
class TformUpdateUpdater;
class UpdateCheck;
class ProgramStarter;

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
  QtHost& host() { return host_; }
  marrowen::Transport& transport() { return transport_; }
  marrowen::PedalLink& link() { return link_; }
  const EditorOptions& options() const { return options_; }

  TformMain* formMain() const { return formMain_.get(); }
  TformFirmwareUpgrade* formFirmwareUpgrade() const { return formFirmwareUpgrade_.get(); }
  TformPrint* formPrint() const { return formPrint_.get(); }
  TformFXsettings* formFXsettings() const { return formFXsettings_.get(); }
  TformNewVersionMsg* formNewVersionMsg() const { return formNewVersionMsg_.get(); }
  TformUpdateUpdater* formUpdateUpdater() const { return formUpdateUpdater_.get(); }
  UpdateCheck& updateCheck() { return *updateCheck_; }

  // True from a successful Connect on; a Disconnect does not clear it.
  bool DeviceConnected() const;
  // Set while the Request readout puts the pedal's state on the panel.
  bool ReadoutInProgress = false;

  // The effect chosen last in the effect list; empty until the first choice.
  QString SelectedEffectName;
  // Lines of the carried resource loaded last.
  QStringList ResourceLines;
  // Loads a carried resource (name without regard to case) into ResourceLines. When no
  // resource has that name the user is told "Resource NAME not found", ResourceLines
  // keeps its content and the result is false: the asking operation stops there.
  bool LoadResourceLines(const QString& name);

  // DebugLog / AppendLogLine of the console, for every window.
  void DebugLog(const QString& text);
  void AppendLogLine(const QString& text);

 private:
  EditorOptions options_;
  std::unique_ptr<Dialogs> ownDialogs_;
  Dialogs* dialogs_;
  std::unique_ptr<marrowen::FtDriver> ownDriver_;
  QtHost host_;
  marrowen::Transport transport_;
  marrowen::PedalLink link_;
  std::unique_ptr<TformMain> formMain_;
  std::unique_ptr<TformFirmwareUpgrade> formFirmwareUpgrade_;
  std::unique_ptr<TformPrint> formPrint_;
  std::unique_ptr<TformFXsettings> formFXsettings_;
  std::unique_ptr<ProgramStarter> ownStarter_;
  std::unique_ptr<TformNewVersionMsg> formNewVersionMsg_;
  std::unique_ptr<TformUpdateUpdater> formUpdateUpdater_;
  std::unique_ptr<UpdateCheck> updateCheck_;
};

#pragma once
// The main window: the device, the commands and the effect list. It turns clicks into
// controller calls and shows what the controller reports: the enabled commands, the
// status bar, the device label. What other windows do it asks for by its signals.
#include <QMainWindow>
#include <QUrl>
#include <QString>
#include <memory>

#include "editor/command_report.h"
#include "link/pedal_session.h"

class Dialogs;
class EditorController;
class PresetTools;
class QAction;
class QActionGroup;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTimer;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  PresetTools* presetTools() const { return presetTools_.get(); }
  MainWindow(EditorController& controller, Dialogs& dialogs, bool demo);
  ~MainWindow() override;

  // Start-up: lists the bridges, fills the effect list, prepares the per-user folders, the
  // version text, the look and the MIDI menu.
  void startUp();
  // Sizes the effect list and the window to their texts in the look in force.
  void fitToLook();
  // The Info menu's line about a newer version, and whether Update Now is offered.
  void showNewVersion(const QString& text, bool updateNow);
  // The maker's support page that Info > Support opens; empty when this build has no
  // server: Support is disabled then, with a tooltip saying why.
  void setSupportPage(const QUrl& page);
  bool showUpdateMessage() const;

  QString editorVersion;
  // An upload stops waiting for the pedal's answer after this long.
  int uploadAnswerLimitMs = 20000;

 signals:
  void consoleRequested();
  void firmwareUpgradeRequested();
  void updateNowRequested();
  // A new look is in force: the other windows take its sizes.
  void lookChanged();
  // File > Quit, Ctrl+Q or the main window's close button: the program is to end.
  void quitRequested();

 public:
  // Once set, the main window closes like any window (the program is ending).
  void allowClose() { quitting_ = true; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Closing the main window is Quit.
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void infoMenuShown();
  void supportClicked();
  void aboutClicked();
  void loadPresetClicked();
  void savePresetClicked();
  void scanClicked();
  void connectClicked();
  void disconnectClicked();
  void lookChosen(int look);
  void midiChannelChosen(int item);
  void uploadTuningDataClicked();
  void upgradeModeToggled();
  void showUpdateMessageToggled();
  void uploadClicked();
  void requestClicked();
  void saveParametersClicked();
  void assignClicked();
  void setFootswitchModeClicked();
  void setTuningClicked();
  void effectClicked();
  void uploadCheckTimedOut();
  void restartPedalClicked();

 private:
  bool quitting_ = false;
  QUrl supportPage_;
  void buildMenus();
  // "Preset Library" and "Match Knobs" in the File menu, made on first use.
  std::unique_ptr<PresetTools> presetTools_;
  void buildClientArea();
  void listAttachedBridges();
  void moveSelection(int key);
  // What is enabled follows the controller's state.
  void showAvailability();
  // The status bar and the status label after the connection changed.
  void showConnectionState();
  void showCommandStarted(const CommandNames& names);
  void showCommandFinished(const marrowen::CommandResult& result, const CommandNames& names);
  void showUpgradeFinished();
  // The recovery offers follow what the flash of a pedal in its bootloader holds.
  void showFlashFindings();
  // The status line while the pedal waits in its bootloader.
  QString bootloaderStatus() const;
  // Puts the check mark on the look in force (none for a look the menu does not offer).
  void markLook(int look);

  EditorController& controller_;
  Dialogs& dialogs_;

  QMenu* fileMenu;
  QAction* loadPresetAction;
  QAction* savePresetAction;
  QAction* quitAction;
  QMenu* editMenu;
  QAction* undoAction;
  QAction* redoAction;
  QMenu* connectionMenu;
  QAction* scanAction;
  QAction* connectAction;
  QAction* disconnectAction;
  QMenu* settingsMenu;
  QMenu* lookMenu;
  QMenu* midiMenu;
  QMenu* midiChannelMenu;
  QAction* uploadTuningDataAction;
  QMenu* firmwareUpgradeMenu;
  QAction* upgradeModeAction;
  QAction* startFirmwareUpgradeAction;
  QMenu* infoMenu;
  QAction* supportAction;
  QAction* editorVersionAction;
  QAction* newVersionAction;
  QAction* updateNowAction;
  QAction* showUpdateMessageAction;
  QAction* serialNumberAction;
  QAction* aboutAction;
  QActionGroup* lookItems_ = nullptr;
  QActionGroup* midiItems_ = nullptr;
  int lookInForce_ = -1;         // -1: the toolkit's default look
  int midiChannelInForce_ = -1;  // the item last sent successfully; none before
  bool waiting_ = false;         // a command waits and the busy cursor is shown

  QLabel* deviceLabel;
  QLabel* firmwareVersionLabel;
  QLabel* statusLabel;
  QLabel* outcomeLabel;  // the status bar's line
  QPushButton* uploadButton;
  QPushButton* requestButton;
  QPushButton* saveParametersButton;
  QPushButton* assignButton;
  QPushButton* setFootswitchModeButton;
  QPushButton* setTuningButton;
  // Shown only while a pedal waits in its bootloader: the one that fits what its flash holds.
  QPushButton* restartPedalButton;
  QPushButton* offerUpgradeButton;
  QListWidget* effectList;
  QTimer* uploadCheckTimer;
};

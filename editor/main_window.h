#pragma once
// The main window: the hub of every command. Handlers are grouped in files by what they
// do (main_window_connection.cpp, main_window_effects.cpp, ...).
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <memory>

#include "editor/command_report.h"
#include "link/connection.h"
#include "link/pedal_session.h"

class EditorApp;
class MainWindowConnectionView;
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
  static constexpr const char* kProductName = "Marrowen MK3";

  explicit MainWindow(EditorApp& app);
  ~MainWindow() override;

  // The creation handler: lists devices, prepares the link, fills the effect list,
  // prepares the per-user folders, the version text, the look and the MIDI menu.
  void formCreate();
  // Start-up steps that need the other windows (run once they all exist).
  void afterAllWindowsCreated();

  QString editorVersion;
  // Listing, Connect, Disconnect and the unplug check; its serialNumber is the device that
  // Connect opens (the last one listed).
  marrowen::Connection& connection() const { return *connection_; }

  void listAttachedDevices();
  void scanForDevices();
  bool connectDevice();

  // Connection-dependent enabled states.
  void setConnectedCommands(bool connected);
  void setReadoutCommands(bool enabled);
  // Shows a failed command's message; true when the command succeeded. A link that failed
  // because the pedal was unplugged is reported once, as the lost device. A named command
  // also reports its outcome with the time in the status bar.
  bool showOutcome(const marrowen::CommandResult& result, const CommandNames& names = {});
  // After a firmware upgrade: Upgrade Mode off, Request and Upload usable again.
  void upgradeFinished();
  // While a flash runs Disconnect is off: closing the link would leave the pedal
  // half-written, and the firmware window's Cancel stops a flash with a question first.
  void setFlashRunning(bool running);

  // Effect list and algorithm upload.
  void fillEffectList();
  // An upload stops waiting for the pedal's answer after this long.
  int uploadAnswerLimitMs = 20000;
  // Device state readout (Request): sends the request and puts the reply on the panel;
  // false when there was no complete reply (nothing was changed then).
  bool requestDeviceState();
  // Puts these values on the panel and sends, for each parameter that changes, exactly
  // its value (a preset load, undo and redo, an A/B switch). `record` keeps the change
  // for undo.
  void playValues(const marrowen::ParameterValues& values, const CommandNames& names, bool record);

 public slots:
  void menuInfoClick();
  void menuSupportClick();
  void menuLoadPresetClick();
  void menuSavePresetClick();
  void menuScanClick();
  void connectOnClick();
  void menuDisconnectClick();
  void menuLookClickItem(int look);
  void menuMIDIchannelsClickItem(int item);
  void menuUploadTuningsDataClick();
  void menuFirmwareUpgradeModeClick();
  void menuStartFirmwareUpgradeClick();
  void menuUpdateNowClick();
  void menuShowUpdateMsgClick();
  void menuAboutClick();
  void btnUploadClick();
  void btnRequestClick();
  void btnSaveParametersClick();
  void btnAssignClick();
  void btnSetFootswitchModeClick();
  void btnSetTuningClick();
  void effectClicked();
  void moveSelection(int key);
  void uploadCheckTimerTimer();
  // Notices a pedal that was unplugged while connected; false (and the player told once)
  // when it has gone.
  bool checkDevicePresent();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Closing the main window is Quit.
  void closeEvent(QCloseEvent* event) override;

 private:
  // Quit: a running flash stops the way its Cancel stops it (after a Yes), a waiting
  // command is cancelled, every window closes and the program ends. False when the
  // player chose to let the flash go on.
  bool quitEditor();
  // Support is usable only with a server to open its page on; the tooltip says why not.
  void showSupportState();
  bool quitting_ = false;

  // Sizes the effect list and the window to their texts in the look in force.
  void fitToLook();

  void buildMenus();
  // While a command waits for the pedal: the status bar says so and the cursor is busy.
  void noteWaiting(const CommandNames& names);
  // A question opens: the status line and the cursor go back to before the wait.
  void pauseWaiting();
  // The status bar and the status label after the connection changed.
  void showConnectionState();
  // Puts the check mark on the look in force (none for a look the menu does not offer).
  void markLook(int look);
  // Yes/No questions of the session's commands, asked through the dialogs.
  marrowen::Confirm confirmer();
  void buildClientArea();

  EditorApp& app_;
  std::unique_ptr<MainWindowConnectionView> connectionView_;
  std::unique_ptr<marrowen::Connection> connection_;

 private:
  // The view applies the connection's states to these controls.
  friend class MainWindowConnectionView;
  // Menus and items.
  QMenu* menuFile;
  QAction* menuLoadPreset;
  QAction* menuSavePreset;
  QAction* menuQuit;
  QMenu* menuEdit;
  QAction* menuUndo;
  QAction* menuRedo;
  QMenu* menuConnection;
  QAction* menuScan;
  QAction* menuConnect;
  QAction* menuDisconnect;
  QMenu* menuSettings;
  QMenu* menuLook;
  QMenu* menuMIDI;
  QMenu* menuMIDIchannel;
  QAction* menuUploadTuningsData;
  QMenu* menuFirmwareUpgrade;
  QAction* menuFirmwareUpgradeMode;
  QAction* menuStartFirmwareUpgrade;
  QMenu* menuInfo;
  QAction* menuSupport;
  QAction* menuAppVersion;
  QAction* menuNewAppVersion;
  QAction* menuUpdateNow;
  QAction* menuShowUpdateMsg;
  QAction* menuSerialNumber;
  QAction* menuAbout;
  QActionGroup* lookItems_;
  QActionGroup* midiItems_;
  int lookInForce_ = -1;         // -1: the toolkit's default look
  int midiChannelInForce_ = -1;  // the item last sent successfully; none before
  bool waiting_ = false;         // a command waits and the busy cursor is shown
  CommandNames waitingFor_;      // the command that waits
  QString beforeWaiting_;        // the status line before it
  // Client area.
  QLabel* lblDeviceName;
  QLabel* lblFirmwareVersion;
  QLabel* lblStatus;
  QLabel* lblOutcome;  // the status bar's line
  QPushButton* btnUpload;
  QPushButton* btnRequest;
  QPushButton* btnSaveParameters;
  QPushButton* btnAssign;
  QPushButton* btnSetFootswitchMode;
  QPushButton* btnSetTuning;
  QListWidget* lstEffects;
  // Components that are not shown.
  QTimer* UploadCheckTimer;
  QTimer* DeviceWatchTimer;
};

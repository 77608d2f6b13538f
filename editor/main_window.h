#pragma once
// The main window: the hub of every command. Handlers are grouped in files by what they
// do (main_window_connection.cpp, main_window_effects.cpp, ...).
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <memory>

#include "link/connection.h"
#include "link/pedal_session.h"

class EditorApp;
class MainWindowConnectionView;
class QAction;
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
  // because the pedal was unplugged is reported once, as the lost device.
  bool showOutcome(const marrowen::CommandResult& result);
  // After a firmware upgrade: Upgrade Mode off, Request and Upload usable again.
  void upgradeFinished();

  // Effect list and algorithm upload.
  void fillEffectList();
  // An upload stops waiting for the pedal's answer after this long.
  int uploadAnswerLimitMs = 20000;
  // Device state readout (Request): sends the request and puts the reply on the panel;
  // false when there was no complete reply (nothing was changed then).
  bool requestDeviceState();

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

 private:
  // Sizes the effect list and the window to their texts in the look in force.
  void fitToLook();

  void buildMenus();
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
  // Client area.
  QLabel* lblDeviceName;
  QLabel* lblFirmwareVersion;
  QLabel* lblStatus;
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

#pragma once
// The main window: the hub of every command. Handlers are grouped in files by what they
// do (main_window_connection.cpp, main_window_effects.cpp, ...).
#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <memory>

#include "link/connection.h"

class EditorApp;
class MainWindowConnectionView;
class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTimer;

class TformMain : public QMainWindow {
  Q_OBJECT
 public:
  static constexpr const char* ProductName = "Marrowen MK3";

  explicit TformMain(EditorApp& app);
  ~TformMain() override;

  // The creation handler: lists devices, prepares the link, fills the effect list,
  // prepares the per-user folders, the version text, the look and the MIDI menu.
  void FormCreate();
  // Start-up steps that need the other windows (run once they all exist).
  void AfterAllWindowsCreated();

  QString EditorVersion;
  // Listing, Connect, Disconnect and the unplug check; its SerialNumber is the device that
  // Connect opens (the last one listed).
  marrowen::Connection& connection() const { return *connection_; }

  void ListAttachedDevices();
  void ScanForDevices();
  bool ConnectDevice();

  // Connection-dependent enabled states.
  void SetConnectedCommands(bool connected);
  void SetReadoutCommands(bool enabled);

  // Effect list and algorithm upload.
  void FillEffectList();
  // An upload stops waiting for the pedal's answer after this long.
  int uploadAnswerLimitMs = 20000;
  // Device state readout (Request): sends the request and puts the reply on the panel;
  // false when there was no complete reply (nothing was changed then).
  bool RequestDeviceState();
  // The footswitch behaviour code of the last state reply.
  std::uint16_t FootswitchMode = 0;

 public slots:
  void menuInfoClick();
  void menuSupportClick();
  void menuLoadPresetClick();
  void menuSavePresetClick();
  void menuScanClick();
  void ConnectOnClick();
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
  void effetto_cliccato();
  void move_up_or_down(int key);
  void UploadCheckTimerTimer();
  // Notices a pedal that was unplugged while connected.
  void CheckDevicePresent();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Sizes the effect list and the window to their texts in the look in force.
  void FitToLook();

  void buildMenus();
  void buildClientArea();

  EditorApp& app_;
  std::unique_ptr<MainWindowConnectionView> connectionView_;
  std::unique_ptr<marrowen::Connection> connection_;

 public:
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

#pragma once
// The firmware upgrade window: choose a carried image and write it through the
// pedal's bootloader.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <memory>

#include "core/time_left.h"

class EditorApp;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

class FirmwareWindow : public QWidget {
  Q_OBJECT
 public:
  explicit FirmwareWindow(EditorApp& app);

  QString firmwareResourceName;
  int firmwareNumber = 0;
  int imageSize = 0;
  QByteArray image;

  // True while an upgrade writes to the pedal.
  bool upgrading() const { return upgrading_; }
  // Shows the window centred on the main window with the firmware the pedal reported.
  void open();

 public slots:
  void firmwareSelect(int index);
  bool loadFirmwareImage();
  void btnUpgradeFirmwareClick();
  // Stops a running upgrade between two steps (after a Yes), or closes the window.
  void btnCancelClick();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void showProgress(int value, int maximum);
  void failed(const QString& what);
  void finishUpgrade();
  // Asks whether to stop the running upgrade and stops it on Yes.
  bool stopAfterYes();
  void showPedalFirmware();

  EditorApp& app_;
  QComboBox* cmbFirmwareChoose;
  QPushButton* btnUpgradeFirmware;
  QPushButton* btnCancel;
  QLabel* lblPedalFirmware;  // the firmware the pedal reported at its last Request
  QProgressBar* ProgressBar1;
  QLabel* lblUpgradeStatus;  // the block being written and the time left, or the outcome
  bool upgrading_ = false;
  bool upgraded_ = false;  // one upgrade per run: the button stays off afterwards
  QElapsedTimer writeClock_;
  marrowen::TimeLeftEstimate timeLeft_;
};

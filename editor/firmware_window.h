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

 public slots:
  void firmwareSelect(int index);
  bool loadFirmwareImage();
  void btnUpgradeFirmwareClick();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void showProgress(int value, int maximum);
  void failed(const QString& what);
  void finishUpgrade();

  EditorApp& app_;
  QComboBox* cmbFirmwareChoose;
  QPushButton* btnUpgradeFirmware;
  QProgressBar* ProgressBar1;
  QLabel* lblUpgradeStatus;  // the block being written and the time left, or the outcome
  bool upgrading_ = false;
  QElapsedTimer writeClock_;
  marrowen::TimeLeftEstimate timeLeft_;
};

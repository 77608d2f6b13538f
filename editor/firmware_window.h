#pragma once
// The firmware upgrade window: choose a carried image and write it through the
// pedal's bootloader.
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <memory>

#include "core/time_left.h"

class Dialogs;
class EditorController;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

class FirmwareWindow : public QWidget {
  Q_OBJECT
 public:
  FirmwareWindow(EditorController& controller, Dialogs& dialogs);

  // True while an upgrade writes to the pedal.
  bool upgrading() const { return upgrading_; }
  // Shows the window with the firmware the pedal reported.
  void open();

 private slots:
  void firmwareChosen(int index);
  void upgradeClicked();
  // Stops a running upgrade between two steps (after a Yes), or closes the window.
  void cancelClicked();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool loadFirmwareImage();
  void showProgress(int value, int maximum);
  void failed(const QString& what);
  void finishUpgrade();
  // Asks whether to stop the running upgrade and stops it on Yes.
  bool stopAfterYes();
  void showPedalFirmware();

  EditorController& controller_;
  Dialogs& dialogs_;
  // The firmware chosen, and its image once loaded.
  QString firmwareResourceName;
  int firmwareNumber = 0;
  int imageSize = 0;
  QByteArray image;
  QComboBox* firmwareBox;
  QPushButton* upgradeButton;
  QPushButton* cancelButton;
  QLabel* pedalFirmwareLabel;  // the firmware the pedal reported at its last Request
  QProgressBar* progressBar;
  QLabel* upgradeStatusLabel;  // the block being written and the time left, or the outcome
  bool upgrading_ = false;
  bool upgraded_ = false;  // one upgrade per run: the button stays off afterwards
  QElapsedTimer writeClock_;
  marrowen::TimeLeftEstimate timeLeft_;
};

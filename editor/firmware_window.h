#pragma once
// The firmware upgrade window: choose a carried image and write it through the
// pedal's bootloader.
#include <span>
#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/time_left.h"

class Dialogs;
class EditorController;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

class QCheckBox;

class FirmwareWindow : public QWidget {
  Q_OBJECT
 public:
  FirmwareWindow(EditorController& controller, Dialogs& dialogs);

  // True while an upgrade writes to the pedal.
  bool upgrading() const { return upgrading_; }
  // Shows the window with the firmware the pedal runs; a window that is not writing
  // starts fresh (no firmware chosen, no progress of an earlier run).
  void open();

 private slots:
  void firmwareChosen(int index);
  void upgradeClicked();
  // Stops a running upgrade between two steps (after a Yes), or closes the window.
  void cancelClicked();
  // Remembers the check box for the next runs.
  void checkFirmwareClicked(bool checked);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  static constexpr int kStopGraceMs = 2000;
  void startFresh();
  // True when the chosen firmware is not older than the pedal runs, or the player said
  // Yes to writing the older one.
  bool olderFirmwareAllowed();
  // Disables what must not change while the pedal is written.
  void setWriting(bool writing);
  bool loadFirmwareImage();
  // The bar and the label during the write or the check: `allDone` takes the block count,
  // `step` the block number and the count.
  void showProgress(int value, int maximum, const QString& allDone, const QString& step);
  // Reads the written firmware back. The check's result for the summary, or none when
  // the pedal must not be restarted (the player was told).
  std::optional<QString> checkWritten(std::span<const std::uint8_t> written);
  void failed(const QString& what);
  void stopped();
  void finishUpgrade(const QString& summary);
  // Asks whether to stop the running upgrade; on Yes it stops after the bootloader's
  // current step, so a retry finds the bootloader waiting for a new command.
  bool stopAfterYes();
  // At a step boundary (a block begins): stops there when the player asked.
  void stopHereIfAsked();
  // The firmware the pedal runs, as far as the editor knows: found in its flash, written by
  // the last upgrade or read by the last Request.
  std::optional<int> pedalFirmware() const;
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
  QCheckBox* checkFirmwareBox;  // read the written firmware back before Go
  QLabel* upgradeStatusLabel;  // the block being written and the time left, or the outcome
  bool upgrading_ = false;
  bool stopAsked_ = false;
  int run_ = 0;  // counts upgrades, so a late stop never reaches a later one
  QElapsedTimer upgradeClock_;  // from the click to the restart, for the summary
  QElapsedTimer writeClock_;
  marrowen::TimeLeftEstimate timeLeft_;
};

#pragma once
// "Match Knobs": for a preset, reads the pedal's state a few times a second (the state
// request only, never a write) and shows, for each of the pedal's own knobs and switches,
// the target as a clock position and which way to turn or flip it, ticking it off once it
// is close enough. It says when all match, and stops itself then, when the pedal stops
// answering or when the window closes; while another command talks to the pedal it waits.
#include <QElapsedTimer>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/knob_match.h"
#include "core/pedal_settings.h"

class Dialogs;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

namespace marrowen {
class PedalSession;
}

class MatchKnobsWindow : public QWidget {
  Q_OBJECT
 public:
  // Reads start this far apart: a few a second, never more.
  static constexpr int kReadPeriodMs = 300;

  // `holdUserInput` keeps the player's clicks queued while a read waits (see QtHost), so
  // a command started meanwhile runs right after the read instead of finding the pedal busy.
  MatchKnobsWindow(Dialogs& dialogs, marrowen::PedalSession& session, std::function<QStringList()> presetFolders,
                   std::function<void(bool)> holdUserInput = {}, QWidget* parent = nullptr);

  bool running() const { return running_; }
  // Reads done since the last Start.
  int readCount() const { return reads_; }
  // The preset to match, as if chosen.
  void setTarget(const QString& name, const marrowen::ParameterValues& values);
  void start();
  void stop(const QString& why);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void choosePreset();
  void startClicked();
  void readOnce();
  void showReadings(const std::vector<marrowen::KnobReading>& readings);

  Dialogs& dialogs_;
  marrowen::PedalSession& session_;
  std::function<QStringList()> presetFolders_;
  std::function<void(bool)> holdUserInput_;
  std::optional<marrowen::ParameterValues> target_;
  bool running_ = false;
  bool reading_ = false;
  int reads_ = 0;
  QElapsedTimer sinceRead_;
  QTimer* readTimer;
  QLabel* presetLabel;
  QPushButton* chooseButton;
  QPushButton* startButton;
  QTableWidget* knobTable;
  QLabel* matchSummary;
};

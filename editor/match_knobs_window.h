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
#include "link/pedal_session.h"

class Dialogs;
class QLabel;
class QPushButton;
class QTableWidget;
class QTimer;

// What the view needs of the editor: where presets are, and the pedal read alone.
struct MatchKnobsHooks {
  std::function<QStringList()> presetFolders;
  std::function<bool()> connected;
  // True while another command talks to the pedal.
  std::function<bool()> busy;
  // One read of the pedal's state: the state request only, nothing applied or written.
  std::function<marrowen::StateResult()> read;
};

class MatchKnobsWindow : public QWidget {
  Q_OBJECT
 public:
  // Reads start this far apart: a few a second, never more.
  static constexpr int kReadPeriodMs = 300;

  MatchKnobsWindow(Dialogs& dialogs, MatchKnobsHooks hooks, QWidget* parent = nullptr);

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
  MatchKnobsHooks hooks_;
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

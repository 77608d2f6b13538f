#pragma once
// The preset library and the Match Knobs view, made on first use and reached from the
// File menu. They get narrow things: the dialogs, the pedal session, a way to load values
// as Load Preset does and a way to report an outcome.
#include <QObject>
#include <functional>
#include <memory>

#include "core/pedal_settings.h"
#include "link/pedal_session.h"

class Dialogs;
class QMenu;
class QAction;
class PresetLibraryWindow;
class MatchKnobsWindow;

struct PresetToolsHooks {
  Dialogs* dialogs = nullptr;
  marrowen::PedalSession* session = nullptr;
  // The player's Documents folder.
  std::function<QString()> documents;
  // Loads values as Load Preset does (`path` for the log).
  std::function<void(const QString& path, const marrowen::ParameterValues& values)> load;
  // Keeps the player's clicks queued while a background read waits.
  std::function<void(bool)> holdUserInput;
};

class PresetTools : public QObject {
  Q_OBJECT
 public:
  // Adds "Preset Library" and "Match Knobs" to `menu`.
  PresetTools(PresetToolsHooks hooks, QMenu* menu, QObject* parent = nullptr);
  ~PresetTools() override;

  PresetLibraryWindow* libraryWindow();
  MatchKnobsWindow* matchWindow();

 private:
  // The pedal's settings by a read that changes nothing; none with the reason.
  std::optional<marrowen::ParameterValues> readPedal(QString* why);

  PresetToolsHooks hooks_;
  QAction* libraryAction_;
  QAction* matchAction_;
  std::unique_ptr<PresetLibraryWindow> library_;
  std::unique_ptr<MatchKnobsWindow> match_;
};

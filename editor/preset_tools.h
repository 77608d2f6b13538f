#pragma once
// The preset library and the Match Knobs view, made on first use and reached from the
// File menu. The windows get narrow hooks (where presets are, how a preset loads, how the
// pedal is read); this object makes them from the controller.
#include <QObject>
#include <functional>
#include <memory>

#include "core/pedal_settings.h"

class Dialogs;
class EditorController;
class QMenu;
class QAction;
class PresetLibraryWindow;
class MatchKnobsWindow;

class PresetTools : public QObject {
  Q_OBJECT
 public:
  // Adds "Preset Library" and "Match Knobs" to `menu`.
  PresetTools(EditorController& controller, Dialogs& dialogs, QMenu* menu, QObject* parent = nullptr);
  ~PresetTools() override;

  PresetLibraryWindow* libraryWindow();
  MatchKnobsWindow* matchWindow();

 private:
  // The pedal's settings by a read that changes nothing; none with the reason.
  std::optional<marrowen::ParameterValues> readPedal(QString* why);

  EditorController& controller_;
  Dialogs& dialogs_;
  QAction* libraryAction_;
  QAction* matchAction_;
  std::unique_ptr<PresetLibraryWindow> library_;
  std::unique_ptr<MatchKnobsWindow> match_;
};

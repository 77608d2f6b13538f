/*
 * Adds the Preset Library and Match Knobs entries to the given menu; each trigger creates its
 * window on first use, then shows it and raises it. Each window is owned by a `unique_ptr` in this
 * object and created without a Qt parent. Hooks close over `controller_` and `this`, so the
 * windows must not outlive this object. The folder hooks build a fresh `UserSettings` on every
 * call, so the documents folder is looked up at each listing.
 */
#include "editor/preset_tools.h"

#include <QAction>
#include <QDir>
#include <QMenu>

#include "editor/editor_controller.h"
#include "editor/match_knobs_window.h"
#include "editor/preset_library_window.h"
#include "editor/user_settings.h"
#include "files/preset_folder.h"

PresetTools::PresetTools(EditorController& controller, Dialogs& dialogs, QMenu* menu, QObject* parent)
    : QObject(parent), controller_(controller), dialogs_(dialogs) {
  libraryAction_ = menu->addAction(QStringLiteral("Preset Library"));
  libraryAction_->setObjectName(QStringLiteral("presetLibraryAction"));
  matchAction_ = menu->addAction(QStringLiteral("Match Knobs"));
  matchAction_->setObjectName(QStringLiteral("matchKnobsAction"));
  connect(libraryAction_, &QAction::triggered, this, [this] {
    PresetLibraryWindow* w = libraryWindow();
    w->show();
    w->raise();
  });
  connect(matchAction_, &QAction::triggered, this, [this] {
    MatchKnobsWindow* w = matchWindow();
    w->show();
    w->raise();
  });
}

// Defined here, where the window classes are complete, because destroying a `unique_ptr` needs the
// full type.
PresetTools::~PresetTools() = default;

PresetLibraryWindow* PresetTools::libraryWindow() {
  if (!library_) {
    PresetLibraryHooks hooks;
    hooks.folders = [] { return presetFolders(UserSettings().documentsFolder()); };
    // Logs the load with the file's native path before applying the values through the controller.
    hooks.load = [this](const QString& path, const marrowen::ParameterValues& values) {
      controller_.log(QStringLiteral("Load Preset: ") + QDir::toNativeSeparators(path));
      controller_.applyPreset(values);
    };
    hooks.pedalValues = [this](QString* why) { return readPedal(why); };
    // No parent is given, so the window is a top-level window that only `library_` owns.
    library_ = std::make_unique<PresetLibraryWindow>(dialogs_, std::move(hooks));
  }
  return library_.get();
}

MatchKnobsWindow* PresetTools::matchWindow() {
  if (!match_) {
    MatchKnobsHooks hooks;
    hooks.presetFolders = [] { return presetFolders(UserSettings().documentsFolder()); };
    hooks.connected = [this] { return controller_.pedalConnected(); };
    hooks.busy = [this] { return controller_.busy(); };
    hooks.read = [this] { return controller_.readPedalState(true); };
    match_ = std::make_unique<MatchKnobsWindow>(dialogs_, std::move(hooks));
  }
  return match_.get();
}

std::optional<marrowen::ParameterValues> PresetTools::readPedal(QString* why) {
  if (!controller_.pedalConnected()) {
    *why = QStringLiteral("Connect the pedal first to compare with its settings.");
    return std::nullopt;
  }
  // A read that changes nothing: neither the pedal nor what the panel shows.
  const marrowen::StateResult read = controller_.readPedalState(false);
  if (!read.state) {
    *why = QStringLiteral("Could not read the pedal's settings: %1").arg(QString::fromStdString(read.message));
    return std::nullopt;
  }
  // Only the parameter values of the read state are returned; the rest is dropped.
  return read.state->parameters.values;
}

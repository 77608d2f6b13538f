#include "editor/preset_tools.h"

#include <QAction>
#include <QMenu>

#include "editor/match_knobs_window.h"
#include "editor/preset_library_window.h"
#include "files/preset_folder.h"

PresetTools::PresetTools(PresetToolsHooks hooks, QMenu* menu, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {
  libraryAction_ = menu->addAction(QStringLiteral("Preset Library"));
  libraryAction_->setObjectName(QStringLiteral("menuPresetLibrary"));
  matchAction_ = menu->addAction(QStringLiteral("Match Knobs"));
  matchAction_->setObjectName(QStringLiteral("menuMatchKnobs"));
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

PresetTools::~PresetTools() = default;

PresetLibraryWindow* PresetTools::libraryWindow() {
  if (!library_) {
    PresetLibraryHooks hooks;
    hooks.folders = [this] { return presetFolders(hooks_.documents()); };
    hooks.load = hooks_.load;
    hooks.pedalValues = [this](QString* why) { return readPedal(why); };
    library_ = std::make_unique<PresetLibraryWindow>(*hooks_.dialogs, std::move(hooks));
  }
  return library_.get();
}

MatchKnobsWindow* PresetTools::matchWindow() {
  if (!match_)
    match_ = std::make_unique<MatchKnobsWindow>(*hooks_.dialogs, *hooks_.session,
                                                [this] { return presetFolders(hooks_.documents()); },
                                                hooks_.holdUserInput);
  return match_.get();
}

std::optional<marrowen::ParameterValues> PresetTools::readPedal(QString* why) {
  if (!hooks_.session->connected()) {
    *why = QStringLiteral("Connect the pedal first to compare with its settings.");
    return std::nullopt;
  }
  // A read that changes nothing: neither the pedal nor what the panel shows.
  const marrowen::StateResult read = hooks_.session->readState(marrowen::ParameterSet{});
  if (!read.state) {
    *why = QStringLiteral("Could not read the pedal's settings: %1").arg(QString::fromStdString(read.message));
    return std::nullopt;
  }
  return read.state->parameters.values;
}

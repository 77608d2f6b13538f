#pragma once
// The parameter panel, shown beside the main window when an effect is chosen: turning a
// dial, picking a pitch step or ticking a note cut sends one live parameter write.
#include <QWidget>
#include <QString>
#include <array>

#include "core/control_slots.h"
#include "core/parameter_model.h"
#include "core/pedal_settings.h"

class Dialogs;
class EditorController;
class DialWidget;
class SwitchWidget;
class QComboBox;
class QLabel;
class QCheckBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QRadioButton;
class QPushButton;
class QAction;

class PanelWindow : public QWidget {
  Q_OBJECT
 public:
  PanelWindow(EditorController& controller, Dialogs& dialogs);

  // Dials that are never enabled, and the switches.
  std::array<QWidget*, 10> displayOnlyControls() const;
  // Switches the pedal between A and B (Ctrl+B, as the A/B button). The main window
  // carries it too, so the key works in whichever of the two the player is.
  QAction* abAction() const { return abAction_; }

 private slots:
  void pitchStepChosen();
  void dominantNoteCutToggled();
  void highNoteCutToggled();
  void tuningChosen();
  void pitchVariationChosen();
  void controlOneChosen();
  void controlTwoChosen();
  void controlThreeChosen();
  void controlFourChosen();
  void remoteChosen();
  void footswitchChosen();

 protected:
  // Each showing takes the parameter addresses of the chosen effect.
  void showEvent(QShowEvent* event) override;

 private:
  void buildControls();
  QGridLayout* buildDials();
  QHBoxLayout* buildPitchRow();
  QGroupBox* buildTracking();
  QGroupBox* buildFootswitch();
  QGroupBox* buildAssignments();
  void addHints();
  void connectHandlers();
  // The controls follow the connection: usable while a pedal is connected.
  void showAvailability();
  // The A/B button names the slot playing; it needs a B to switch to.
  void showAb();
  // Puts the editor's settings onto the controls. Nothing is sent and no handler runs:
  // showing a value never changes it.
  void render();
  // Runs the rules' answer to a player's edit: message, write, and the controls redrawn.
  void apply(const marrowen::EditOutcome& outcome);
  // The value under a dial and its tooltip with the raw level.
  void showDialValue(DialWidget* dial, std::uint32_t value, std::uint32_t fullScale);
  void slotChanged(marrowen::ControlSlot slot, QComboBox* box);

  EditorController& controller_;
  Dialogs& dialogs_;
  QString inputLevelHint_;

  DialWidget* dryDial;
  DialWidget* minus1OctDial;
  DialWidget* subMixDial;
  DialWidget* minus2OctDial;
  DialWidget* lowPassDial;
  DialWidget* highPassDial;
  DialWidget* rangeDial;
  DialWidget* firstHarmonicDial;
  DialWidget* inputLevelDial;
  DialWidget* clipWaveDial;
  SwitchWidget* waveSwitch;
  SwitchWidget* splitSwitch;
  QLabel* notOnPedalLabel;  // which values the pedal does not hold
  QComboBox* pitchStepBox;
  QComboBox* tuningBox;
  QComboBox* pitchVariationBox;
  QCheckBox* dominantNoteCutBox;
  QCheckBox* highNoteCutBox;
  QRadioButton* shortPressBypassButton;
  QRadioButton* shortPressChangePresetButton;
  QRadioButton* longPressBypassButton;
  QRadioButton* longPressChangePresetButton;
  QComboBox* controlOneBox;
  QComboBox* controlTwoBox;
  QComboBox* controlThreeBox;
  QComboBox* controlFourBox;
  QComboBox* remoteBox;
  QPushButton* copyToBButton;
  QPushButton* abButton;
  QAction* abAction_;
};

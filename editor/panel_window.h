#pragma once
// The parameter panel, shown beside the main window when an effect is chosen: turning a
// dial, picking a pitch step or ticking a note cut sends one live parameter write.
#include <QWidget>
#include <QString>
#include <array>

#include "core/control_slots.h"
#include "core/parameter_model.h"
#include "core/pedal_settings.h"
#include "editor/command_report.h"

class EditorApp;
class DialWidget;
class SwitchWidget;
class QComboBox;
class QCheckBox;
class QRadioButton;
class QPushButton;

class PanelWindow : public QWidget {
  Q_OBJECT
 public:
  explicit PanelWindow(EditorApp& app);

  void setPanelEnabled(bool enable);
  // Dials that are never enabled, and the switches.
  std::array<QWidget*, 10> displayOnlyControls() const;

  // Puts the editor's settings onto the controls. Nothing is sent and no handler runs:
  // showing a value never changes it.
  void render();

 public slots:
  void formShow();
  void variableWavePitchChange();
  void chkDominantNoteCutChange();
  void chkHighNoteCutChange();
  void cmbGuitarTuningChange();
  void cmbSemitonesVariationChange();
  void controlOneAssignChange();
  void controlTwoAssignChange();
  void controlThreeAssignChange();
  void controlFourAssignChange();
  void remoteAssignChange();
  void footswitchChange();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void formCreate();
  // Runs the rules' answer to a player's edit: message, write, and the controls redrawn.
  void apply(const marrowen::EditOutcome& outcome);
  // A live write as the status line names it: "Input Level", "Input Level 612 sent".
  static CommandNames liveWriteNames(const marrowen::ParameterWrite& write);
  // The value under a dial and its tooltip with the raw level.
  void showDialValue(DialWidget* dial, std::uint32_t value, std::uint32_t fullScale);
  void slotChanged(marrowen::ControlSlot slot, QComboBox* box);

  // The A/B button names the slot playing; it needs a B to switch to.
  void showAb();

  EditorApp& app_;
  QString inputLevelHint_;
  // The values as last shown: a player's edit is kept for undo as the change from these.
  marrowen::ParameterValues shownValues_{};
  QPushButton* btnCopyToB;
  QPushButton* btnAB;

 private:
  DialWidget* dialDry;
  DialWidget* dialMinus1Oct;
  DialWidget* dialSubMix;
  DialWidget* dialMinus2Oct;
  DialWidget* dialLowPass;
  DialWidget* dialHighPass;
  DialWidget* dialRange;
  DialWidget* dial1stHarmonic;
  DialWidget* dialInputLevel;
  DialWidget* dialClipWave;
  SwitchWidget* swtWave;
  SwitchWidget* swtSplit;
  QComboBox* cmbVariableWavePitch;
  QComboBox* cmbGuitarTuning;
  QComboBox* cmbSemitonesVariation;
  QCheckBox* chkDominantNoteCut;
  QCheckBox* chkHighNoteCut;
  QRadioButton* chkBypassShortPress;
  QRadioButton* chkChangePresetShortPress;
  QRadioButton* chkBypassLongPress;
  QRadioButton* chkChangePresetLongPress;
  QComboBox* cmbAssignCtrlUNO;
  QComboBox* cmbAssignCtrlDUE;
  QComboBox* cmbAssignCtrlTRE;
  QComboBox* cmbAssignCtrlQUATTRO;
  QComboBox* cmbAssignRemote;
};

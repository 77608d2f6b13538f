#pragma once
// The parameter panel, shown beside the main window when an effect is chosen: turning a
// dial, picking a pitch step or ticking a note cut sends one live parameter write.
#include <QWidget>
#include <array>

#include "core/control_slots.h"
#include "core/parameter_model.h"

class EditorApp;
class DialWidget;
class SwitchWidget;
class QComboBox;
class QCheckBox;
class QRadioButton;

class PanelWindow : public QWidget {
  Q_OBJECT
 public:
  explicit PanelWindow(EditorApp& app);

  // The fifteen parameter objects, created with the window.
  marrowen::ParameterSet parameters;
  std::array<bool, marrowen::kControlCount> controlAssigned{};
  std::uint8_t selectedTuning = 0;
  std::int8_t pitchVariation = 0;

  void setPanelEnabled(bool enable);
  // Dials that are never enabled, and the switches.
  std::array<QWidget*, 10> displayOnlyControls() const;

  // Sets the dial to its snapped angle, sends the write and returns the wire value.
  std::uint32_t sendDialValue(DialWidget* dial, marrowen::ParameterIndex parameter);

  // Puts the fifteen parameter values onto the controls; a control whose state changes
  // runs its change handler, as a user edit does. Values a control cannot show leave it.
  void showParameterValues();

 public slots:
  void formShow();
  void dialInputLevelChange();
  void dialClipWaveChange();
  void dialDryChange();
  void dialMinus1OctChange();
  void dialMinus2OctChange();
  void dialSubMixChange();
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

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void formCreate();
  bool refuseAssigned(marrowen::ParameterIndex parameter);
  void noteCutChanged(QCheckBox* box, marrowen::ParameterIndex parameter);
  void noteCutSlotChanged(marrowen::ControlSlot slot, QComboBox* box);
  void sendParameter(marrowen::ParameterIndex parameter, std::uint32_t value);

  EditorApp& app_;

 public:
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

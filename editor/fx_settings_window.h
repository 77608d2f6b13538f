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

class TformFXsettings : public QWidget {
  Q_OBJECT
 public:
  explicit TformFXsettings(EditorApp& app);

  // The fifteen parameter objects, created with the window.
  marrowen::ParameterSet Parameters;
  std::array<bool, marrowen::ControlCount> ControlAssigned{};
  std::uint8_t SelectedTuning = 0;
  std::int8_t PitchVariation = 0;

  void SetPanelEnabled(bool enable);
  // Dials that are never enabled, and the switches.
  std::array<QWidget*, 10> DisplayOnlyControls() const;

  // Sets the dial to its snapped angle, sends the write and returns the wire value.
  std::uint32_t SendDialValue(DialWidget* dial, marrowen::ParameterIndex parameter);

  // Puts the fifteen parameter values onto the controls; a control whose state changes
  // runs its change handler, as a user edit does. Values a control cannot show leave it.
  void ShowParameterValues();

 public slots:
  void FormShow();
  void OnChange_dialInputLevel();
  void dialClipWaveChange();
  void dialDryChange();
  void dialMinus1OctChange();
  void dialMinus2OctChange();
  void dialSubMixChange();
  void VariWavePitchOnChange();
  void chkDominantNoteCutChange();
  void chkHighNoteCutChange();
  void cmbGuitarTuningChange();
  void cmbSemitonesVariationChange();
  void ControlUNOassignOnChange();
  void ControlDUEassignOnChange();
  void ControlTREassignOnChange();
  void ControlQUATTROAssignOnChange();
  void RemoteAssignOnChange();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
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

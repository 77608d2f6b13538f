/*
 * Carries out the panel's reactions. The constructor builds the controls and ties the window to
 * three controller signals: settingsChanged redraws every control, stateChanged re-enables by
 * connection, and editsChanged relabels the A/B button. Pitch step, note cuts, slot choices and
 * the live dials go through the rules in core, and apply() turns their outcome into a message, at
 * most one parameter write and a full redraw. Tuning, pitch variation and footswitch choices only
 * change the controller's settings here. render() copies the settings onto the controls with every
 * child's signals blocked, so a redraw never re-enters a handler.
 */
#include "editor/panel_window.h"

#include <QAction>
#include <QLabel>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/values_on_pedal.h"
#include "core/panel_rules.h"
#include "core/pedal_settings.h"
#include "core/state_readout.h"
#include "editor/dial_widget.h"
#include "editor/dialogs.h"
#include "editor/editor_controller.h"
#include "editor/switch_widget.h"

using marrowen::ControlSlot;
using marrowen::ParameterIndex;


PanelWindow::PanelWindow(EditorController& controller, Dialogs& dialogs)
    : QWidget(nullptr, Qt::Window), controller_(controller), dialogs_(dialogs) {
  // The object name keys the window's place in windows.ini.
  setObjectName(QStringLiteral("formFXsettings"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  // Builds every control and ends with a first render(), so the controls show the settings before
  // any signal is connected below.
  buildControls();
  connect(&controller_, &EditorController::settingsChanged, this, &PanelWindow::render);
  connect(&controller_, &EditorController::stateChanged, this, &PanelWindow::showAvailability);
  connect(&controller_, &EditorController::editsChanged, this, &PanelWindow::showAb);
  // stateChanged reports only later changes, so this call sets the initial enabled state and A/B
  // label.
  showAvailability();
}

std::array<QWidget*, 10> PanelWindow::displayOnlyControls() const {
  return {dryDial, minus1OctDial, subMixDial, minus2OctDial, lowPassDial,
          highPassDial, rangeDial, firstHarmonicDial, waveSwitch, splitSwitch};
}

void PanelWindow::showAvailability() {
  const bool enable = controller_.availability().panel;
  // The order matters. Every child is enabled or disabled first, and the display-only controls are
  // then disabled again; in the reverse order the gauges and switches would become turnable
  // whenever a pedal connects.
  for (QWidget* child : findChildren<QWidget*>()) child->setEnabled(enable);
  for (QWidget* control : displayOnlyControls()) control->setEnabled(false);
  // Enabling every child also enabled abButton, so showAb re-applies its own rule.
  showAb();
}

void PanelWindow::showAb() {
  abButton->setText(controller_.playingB() ? QStringLiteral("Playing B") : QStringLiteral("Playing A"));
  // Disabling the action as well keeps Ctrl+B from switching from the main window, which carries
  // the same action.
  const bool canSwitch = controller_.hasB() && controller_.availability().panel;
  abButton->setEnabled(canSwitch);
  abAction_->setEnabled(canSwitch);
}

void PanelWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  controller_.takeEffectAddresses();
}

void PanelWindow::apply(const marrowen::EditOutcome& outcome) {
  // An outcome may carry only a message, only a write, both or neither.
  if (!outcome.message.empty()) dialogs_.message(QString::fromStdString(outcome.message));
  if (outcome.write) controller_.writeParameter(*outcome.write);
  // The controls show the model: a refused edit returns to the value the pedal keeps.
  render();
}

void PanelWindow::pitchStepChosen() {
  apply(marrowen::choosePitchStep(controller_.settings(), pitchStepBox->currentIndex()));
}

void PanelWindow::dominantNoteCutToggled() {
  apply(marrowen::setNoteCut(controller_.settings(), ParameterIndex::DominantNoteCut, dominantNoteCutBox->isChecked()));
}

void PanelWindow::highNoteCutToggled() {
  apply(marrowen::setNoteCut(controller_.settings(), ParameterIndex::HighNotesCut, highNoteCutBox->isChecked()));
}

// The tuning choice only changes the settings; nothing is written or redrawn here.
void PanelWindow::tuningChosen() { marrowen::chooseTuning(controller_.settings(), tuningBox->currentIndex()); }

void PanelWindow::pitchVariationChosen() {
  // The rules get the item's text, not its index, and a line is logged only when they return one.
  if (const auto line = marrowen::choosePitchVariation(controller_.settings(), pitchVariationBox->currentText().toStdString()))
    controller_.log(QString::fromStdString(*line));
}

// Shared by the five slot handlers: the rules map the box's current index for that slot to an
// outcome.
void PanelWindow::slotChanged(ControlSlot slot, QComboBox* box) {
  apply(marrowen::chooseSlotItem(controller_.settings(), slot, box->currentIndex()));
}

void PanelWindow::controlOneChosen() { slotChanged(ControlSlot::One, controlOneBox); }
void PanelWindow::controlTwoChosen() { slotChanged(ControlSlot::Two, controlTwoBox); }
void PanelWindow::controlThreeChosen() { slotChanged(ControlSlot::Three, controlThreeBox); }
void PanelWindow::controlFourChosen() { slotChanged(ControlSlot::Four, controlFourBox); }
void PanelWindow::remoteChosen() { slotChanged(ControlSlot::Remote, remoteBox); }

void PanelWindow::footswitchChosen() {
  // Each toggled signal, on or off, rewrites both flags from the radio buttons' checked states, so
  // the last run of a click leaves them matching the buttons.
  controller_.settings().footswitch = {shortPressChangePresetButton->isChecked(), longPressBypassButton->isChecked()};
}

// Builds the value shown under the dial and its tooltip. The raw form is padded to eight hex
// digits and upper-cased, and its prefix is then lowered again: 255 becomes "000000ff", then
// "0X000000FF", then "0x000000FF".
void PanelWindow::showDialValue(DialWidget* d, std::uint32_t value, std::uint32_t fullScale) {
  const bool levels = fullScale == marrowen::kLevelFullScale;
  const QString raw = QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0')).toUpper().replace("0X", "0x");
  QString tip;
  // An out-of-scale value shows "-" at position 0, while its raw hex still appears in the tooltip.
  if (value > fullScale) {
    d->showValue(QStringLiteral("-"), 0);
    tip = QStringLiteral("The value %1 is beyond this dial's scale").arg(raw);
  } else if (levels) {
    // On level dials the shown level is the value shifted right by kLevelShift. Other dials show
    // the raw step as it stands.
    const int level = static_cast<int>(value >> marrowen::kLevelShift);
    d->showValue(QString::number(level), level);
    tip = QStringLiteral("Level %1 of %2 (sent as %3)").arg(level).arg(marrowen::kMaxLevel).arg(raw);
  } else {
    d->showValue(QString::number(value), static_cast<int>(value));
    tip = QStringLiteral("Step %1 of %2 (sent as %3)").arg(value).arg(fullScale).arg(raw);
  }
  // Gauges get the read-only note before the numbers, and the input level dial gets its stored
  // hint. Any other dial passed here, which render() makes the clip-wave dial, gets the drag
  // instructions after.
  if (d->isIndicator())
    tip = QStringLiteral("Shows the pedal's own knob as read by the last Request or loaded from a preset; "
                         "turn the knob on the pedal to change it.\n") + tip;
  else if (d == inputLevelDial)
    tip = inputLevelHint_ + QStringLiteral("\r\n") + tip;
  else
    tip += QStringLiteral("\nDrag up or down, or use the wheel or the arrow keys; hold Shift for fine steps; "
                          "double-click to type a level.");
  d->setToolTip(tip);
}

void PanelWindow::render() {
  const marrowen::PedalSettings& settings = controller_.settings();
  const auto values = settings.values();
  const marrowen::PanelSettings s = marrowen::panelSettingsOfValues(values);
  // An empty text means every value is held by the pedal, and the label is hidden.
  const QString notOnPedal = QString::fromStdString(marrowen::notOnPedalText(settings));
  notOnPedalLabel->setText(notOnPedal);
  notOnPedalLabel->setVisible(!notOnPedal.isEmpty());
  std::vector<std::unique_ptr<QSignalBlocker>> blocked;
  // Each blocker lives in the vector until render() returns, so none of the setCurrentIndex or
  // setChecked calls below reach a handler. Only widgets are blocked here, which leaves abAction_
  // free.
  for (QObject* child : findChildren<QWidget*>()) blocked.push_back(std::make_unique<QSignalBlocker>(child));

  // A value beyond its dial's full scale is not shown rather than pinned to the end.
  auto dial = [&](DialWidget* d, ParameterIndex parameter, std::uint32_t fullScale, int angle) {
    const std::uint32_t value = values[static_cast<std::size_t>(parameter)];
    if (value <= fullScale) d->setAngle(angle);
    showDialValue(d, value, fullScale);
  };
  dial(dryDial, ParameterIndex::Dry, marrowen::kLevelFullScale, s.dryDialAngle);
  dial(subMixDial, ParameterIndex::SubMix, marrowen::kLevelFullScale, s.subMixDialAngle);
  dial(minus1OctDial, ParameterIndex::Minus1Oct, marrowen::kLevelFullScale, s.minus1OctDialAngle);
  dial(minus2OctDial, ParameterIndex::Minus2Oct, marrowen::kLevelFullScale, s.minus2OctDialAngle);
  // Without a switch state the switch keeps whatever it showed before; the pitch step box below
  // follows the same rule.
  if (s.waveOn) waveSwitch->setChecked(*s.waveOn);
  dial(lowPassDial, ParameterIndex::LowPass, marrowen::kLowPassFullScale, s.lowPassDialAngle);
  dial(highPassDial, ParameterIndex::HighPass, marrowen::kHighPassFullScale, s.highPassDialAngle);
  dial(firstHarmonicDial, ParameterIndex::FirstHarmonic, marrowen::kLevelFullScale, s.firstHarmonicDialAngle);
  if (s.splitOn) splitSwitch->setChecked(*s.splitOn);
  dial(rangeDial, ParameterIndex::Range, marrowen::kRangeFullScale, s.rangeDialAngle);
  dial(inputLevelDial, ParameterIndex::InputLevel, marrowen::kLevelFullScale, s.inputLevelDialAngle);
  dial(clipWaveDial, ParameterIndex::WaveClip, marrowen::kLevelFullScale, s.clipWaveDialAngle);
  if (s.pitchItem) pitchStepBox->setCurrentIndex(*s.pitchItem);
  dominantNoteCutBox->setChecked(s.dominantNoteCutChecked);
  highNoteCutBox->setChecked(s.highNoteCutChecked);

  (settings.footswitch.shortPressChangePreset ? shortPressChangePresetButton : shortPressBypassButton)->setChecked(true);
  (settings.footswitch.longPressBypass ? longPressBypassButton : longPressChangePresetButton)->setChecked(true);
  QComboBox* const slotBoxes[marrowen::kControlCount] = {controlOneBox, controlTwoBox, controlThreeBox,
                                                        controlFourBox, remoteBox};
  // The boxes are taken in the order One, Two, Three, Four, Remote, which is the order of
  // settings.slotItems that this loop reads.
  for (int i = 0; i < marrowen::kControlCount; ++i) slotBoxes[i]->setCurrentIndex(settings.slotItems[static_cast<std::size_t>(i)]);
  tuningBox->setCurrentIndex(settings.tuning);
  // The stored variation is an offset from kInitialPitchVariationItem. A stored 0 selects that
  // item, and -1 selects the one before it.
  pitchVariationBox->setCurrentIndex(settings.pitchVariation + marrowen::kInitialPitchVariationItem);
  // Repaint the dials whose angles were set while their signals were blocked.
  update();
}

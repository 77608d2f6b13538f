#include "editor/panel_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "core/algorithm_catalogue.h"
#include "core/hex_text.h"
#include "core/pedal_messages.h"
#include "core/panel_rules.h"
#include "core/pedal_settings.h"
#include "core/state_readout.h"
#include "editor/dial_widget.h"
#include "editor/dialogs.h"
#include "editor/editor_app.h"
#include "editor/main_window.h"
#include "editor/switch_widget.h"

using marrowen::ControlSlot;
using marrowen::ParameterIndex;

namespace {
QString HintLines(std::initializer_list<const char*> lines) {
  QStringList list;
  for (const char* l : lines) list << QString::fromLatin1(l);
  return list.join(QStringLiteral("\r\n"));
}

template <typename T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

QStringList Items(auto const& texts) {
  QStringList list;
  for (auto t : texts) list << QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()));
  return list;
}
}  // namespace

PanelWindow::PanelWindow(EditorApp& app) : QWidget(nullptr, Qt::Window), app_(app) {
  setObjectName(QStringLiteral("formFXsettings"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                 Qt::MSWindowsFixedSizeDialogHint);
  formCreate();
}

void PanelWindow::formCreate() {
  // Dials with their captions below.
  auto dialBox = [](DialWidget*& dial, const char* name, const char* caption, std::uint32_t) {
    dial = named(new DialWidget, name);
    dial->setAccessibleName(QString::fromLatin1(caption));
    dial->setMaxLevel(marrowen::kMaxLevel);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(dial, 1);
    auto* label = new QLabel(QString::fromLatin1(caption));
    label->setAlignment(Qt::AlignCenter);
    label->setBuddy(dial);
    column->addWidget(label);
    return box;
  };
  auto switchBox = [](SwitchWidget*& sw, const char* name, const char* caption) {
    sw = named(new SwitchWidget, name);
    sw->setAccessibleName(QString::fromLatin1(caption));
    sw->setIndicator(true);
    sw->setToolTip(QStringLiteral("Shows the pedal's %1 switch as read by the last Request or loaded from a preset; "
                                  "flip the switch on the pedal to change it.")
                       .arg(QString::fromLatin1(caption)));
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto* label = new QLabel(QString::fromLatin1(caption));
    label->setAlignment(Qt::AlignCenter);
    column->addStretch();
    column->addWidget(sw, 0, Qt::AlignHCenter);
    column->addWidget(label);
    return box;
  };

  auto* dials = new QGridLayout;
  dials->setSpacing(4);
  // Two rows of six: the pedal's own knobs, the switches, and the two live dials at the
  // end of the second row. Low enough for the panel to fit a 768-pixel screen in every look.
  dials->addWidget(dialBox(dialDry, "dialDry", "Dry", marrowen::kLevelFullScale), 0, 0);
  dials->addWidget(dialBox(dialMinus1Oct, "dialMinus1Oct", "-1 OCT", marrowen::kLevelFullScale), 0, 1);
  dials->addWidget(dialBox(dialSubMix, "dialSubMix", "Sub Mix", marrowen::kLevelFullScale), 0, 2);
  dials->addWidget(dialBox(dialMinus2Oct, "dialMinus2Oct", "-2 OCT", marrowen::kLevelFullScale), 0, 3);
  dials->addWidget(dialBox(dialLowPass, "dialLowPass", "Low Pass", marrowen::kLowPassFullScale), 0, 4);
  dials->addWidget(dialBox(dialHighPass, "dialHighPass", "High Pass", marrowen::kHighPassFullScale), 0, 5);
  dials->addWidget(dialBox(dialRange, "dialRange", "Range", marrowen::kRangeFullScale), 1, 0);
  dials->addWidget(dialBox(dial1stHarmonic, "dial1stHarmonic", "1st Harmonic", marrowen::kLevelFullScale), 1, 1);
  dials->addWidget(switchBox(swtWave, "swtWave", "Wave"), 1, 2);
  dials->addWidget(switchBox(swtSplit, "swtSplit", "Split"), 1, 3);
  dials->addWidget(dialBox(dialInputLevel, "dialInputLevel", "Input Level", marrowen::kLevelFullScale), 1, 4);
  dials->addWidget(dialBox(dialClipWave, "dialClipWave", "Wave Clip", marrowen::kLevelFullScale), 1, 5);
  // The eight dials of the standard parameters show the pedal's own knobs: they are
  // drawn as gauges and say so, so nobody tries to turn them.
  for (DialWidget* d : {dialDry, dialMinus1Oct, dialSubMix, dialMinus2Oct, dialLowPass, dialHighPass, dialRange,
                        dial1stHarmonic}) {
    d->setEnabled(false);
    d->setIndicator(true);
  }

  cmbVariableWavePitch = named(new QComboBox, "cmbVariableWavePitch");
  cmbVariableWavePitch->addItems(Items(marrowen::kHarmonicPitchItems));
  cmbVariableWavePitch->setMaxVisibleItems(12);
  cmbVariableWavePitch->setCurrentIndex(-1);
  cmbVariableWavePitch->setAccessibleName(QStringLiteral("1st Harmonic Pitch"));
  auto* pitchRow = new QHBoxLayout;
  auto* pitchLabel = new QLabel(QStringLiteral("1st Harmonic Pitch"));
  pitchLabel->setBuddy(cmbVariableWavePitch);
  pitchRow->addWidget(pitchLabel);
  pitchRow->addWidget(cmbVariableWavePitch, 1);

  // Tracking functions.
  cmbGuitarTuning = named(new QComboBox, "cmbGuitarTuning");
  cmbGuitarTuning->addItems(Items(marrowen::kTuningItems));
  cmbGuitarTuning->setAccessibleName(QStringLiteral("Tuning"));
  cmbSemitonesVariation = named(new QComboBox, "cmbSemitonesVariation");
  cmbSemitonesVariation->addItems(Items(marrowen::kPitchVariationItems));
  cmbSemitonesVariation->setAccessibleName(QStringLiteral("Pitch Variation"));
  chkDominantNoteCut = named(new QCheckBox(QStringLiteral("Dominant Notes Cut")), "chkDominantNoteCut");
  chkHighNoteCut = named(new QCheckBox(QStringLiteral("High Notes Cut")), "chkHighNoteCut");
  auto* tracking = new QGroupBox(QStringLiteral("Tracking Functions"));
  auto* trackingGrid = new QGridLayout(tracking);
  trackingGrid->addWidget(cmbGuitarTuning, 0, 0, 1, 2);
  auto* variationLabel = new QLabel(QStringLiteral("Pitch Variation"));
  variationLabel->setBuddy(cmbSemitonesVariation);
  trackingGrid->addWidget(variationLabel, 1, 0);
  trackingGrid->addWidget(cmbSemitonesVariation, 1, 1);
  trackingGrid->addWidget(chkDominantNoteCut, 2, 0);
  trackingGrid->addWidget(chkHighNoteCut, 2, 1);

  // Footswitch behaviour: two radio groups.
  chkBypassShortPress = named(new QRadioButton(QStringLiteral("Bypass")), "chkBypassShortPress");
  chkChangePresetShortPress = named(new QRadioButton(QStringLiteral("Change Preset")), "chkChangePresetShortPress");
  chkBypassLongPress = named(new QRadioButton(QStringLiteral("Bypass")), "chkBypassLongPress");
  chkChangePresetLongPress = named(new QRadioButton(QStringLiteral("Change Preset")), "chkChangePresetLongPress");
  auto* shortGroup = new QButtonGroup(this);
  shortGroup->addButton(chkBypassShortPress);
  shortGroup->addButton(chkChangePresetShortPress);
  auto* longGroup = new QButtonGroup(this);
  longGroup->addButton(chkBypassLongPress);
  longGroup->addButton(chkChangePresetLongPress);
  chkBypassShortPress->setChecked(true);
  chkChangePresetLongPress->setChecked(true);
  auto* footswitch = new QGroupBox(QStringLiteral("Footswitch"));
  auto* footGrid = new QGridLayout(footswitch);
  footGrid->addWidget(new QLabel(QStringLiteral("Footswitch Short Press:")), 0, 0, 1, 2);
  footGrid->addWidget(chkBypassShortPress, 1, 0);
  footGrid->addWidget(chkChangePresetShortPress, 1, 1);
  footGrid->addWidget(new QLabel(QStringLiteral("Footswitch Long Press:")), 2, 0, 1, 2);
  footGrid->addWidget(chkBypassLongPress, 3, 0);
  footGrid->addWidget(chkChangePresetLongPress, 3, 1);

  // Control assignments.
  auto* assign = new QGroupBox(QStringLiteral("Assign Controls"));
  auto* assignGrid = new QGridLayout(assign);
  auto assignBox = [&](QComboBox*& box, const char* name, const char* caption, const QStringList& items, int row,
                       int column) {
    box = named(new QComboBox, name);
    box->addItems(items);
    box->setCurrentIndex(0);
    box->setAccessibleName(QString::fromLatin1(caption));
    auto* label = new QLabel(QString::fromLatin1(caption));
    label->setBuddy(box);
    assignGrid->addWidget(label, row * 2, column);
    assignGrid->addWidget(box, row * 2 + 1, column);
  };
  const QStringList levelItems = Items(marrowen::kLevelControlItems);
  const QStringList noteItems = Items(marrowen::kNoteCutControlItems);
  assignBox(cmbAssignCtrlUNO, "cmbAssignCtrlUNO", "Control I", levelItems, 0, 0);
  assignBox(cmbAssignCtrlDUE, "cmbAssignCtrlDUE", "Control II", levelItems, 0, 1);
  assignBox(cmbAssignRemote, "cmbAssignRemote", "Remote Footswitch", Items(marrowen::kRemoteItems), 0, 2);
  assignBox(cmbAssignCtrlTRE, "cmbAssignCtrlTRE", "Control III", noteItems, 1, 0);
  assignBox(cmbAssignCtrlQUATTRO, "cmbAssignCtrlQUATTRO", "Control IV", noteItems, 1, 1);

  // A/B compare: B takes what plays, then one button (Ctrl+B) switches between the two.
  btnCopyToB = named(new QPushButton(QStringLiteral("Copy to B")), "btnCopyToB");
  btnCopyToB->setToolTip(QStringLiteral("Keeps the settings playing now in slot B"));
  btnAB = named(new QPushButton, "btnAB");
  btnAB->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  btnAB->setToolTip(QStringLiteral("Switches the pedal between A and B, sending only what differs (Ctrl+B)"));
  pitchRow->addWidget(btnCopyToB);
  pitchRow->addWidget(btnAB);
  connect(btnCopyToB, &QPushButton::clicked, this, [this] {
    app_.abSlots().copyToB(app_.settings().values());
    showAb();
  });
  connect(btnAB, &QPushButton::clicked, this, [this] {
    if (const auto other = app_.abSlots().toggle(app_.settings().values())) {
      const bool b = app_.abSlots().playing() == marrowen::AbSlots::Slot::B;
      app_.mainWindow()->playValues(*other, {QStringLiteral("A/B"), b ? QStringLiteral("Playing B") : QStringLiteral("Playing A")},
                                    true);
    }
    showAb();
  });
  showAb();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(4);
  layout->addLayout(dials, 1);
  layout->addLayout(pitchRow);
  auto* groups = new QHBoxLayout;
  groups->addWidget(tracking, 1);
  groups->addWidget(footswitch, 1);
  layout->addLayout(groups);
  layout->addWidget(assign);
  // The window takes the size its controls need in the current look (about 333 x 517
  // in the plain look), and the player cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Hints.
  cmbGuitarTuning->setToolTip(HintLines(
      {"Select the tuning of your instrument and the pitch variation", "in the box below. Example:",
       "- if you play in standard tuning 1 half-step down select standard tuning and -1 Pitch.",
       "- if you play in standard tuning and use capo on 3rd fret select standard tuning and +3 Pitch."}));
  cmbSemitonesVariation->setToolTip(HintLines({"Select the pitch variation in semitones from -5 to +3"}));
  chkDominantNoteCut->setToolTip(HintLines(
      {"Improves tracking on lowest chord (E-open chord in standard tuning) when RANGE is set high.",
       "Make sure to choose the right tuning for your instrument before applying this parameter.",
       "Like any other parameter, this parameter can either be stored permanently on pedal or assigned to a CTRL "
       "button."}));
  chkHighNoteCut->setToolTip(HintLines(
      {"Removes tracking and noise on higher strings (e.g. open G string and first frets in standard tuning)",
       "Make sure to choose the right tuning for your instrument before applying this parameter.",
       "Like any other parameter, this parameter can either be stored permanently on pedal or assigned to a CTRL "
       "button."}));
  inputLevelHint_ = HintLines(
      {"Set level of input signal to the octave down effect. It does not affect dry.",
       "Adjust if you hear too much distortion on the sub. By deafult it is set to mid position."});
  dialInputLevel->setToolTip(inputLevelHint_);

  cmbGuitarTuning->setCurrentIndex(marrowen::kNoTuningSelected);
  cmbSemitonesVariation->setCurrentIndex(marrowen::kInitialPitchVariationItem);

  // Handlers run for the player's changes; render() sets the controls with their signals
  // blocked, so showing the model never sends.
  // The live dials ask for a level; the model decides, and render() shows what it keeps.
  for (auto [d, parameter] : {std::pair{dialInputLevel, ParameterIndex::InputLevel},
                              std::pair{dialClipWave, ParameterIndex::WaveClip}}) {
    connect(d, &DialWidget::levelChosen, this, [this, parameter](int level) {
      apply(marrowen::turnDial(app_.settings(), parameter, level));
    });
  }
  connect(cmbVariableWavePitch, &QComboBox::currentIndexChanged, this, &PanelWindow::variableWavePitchChange);
  connect(chkDominantNoteCut, &QCheckBox::toggled, this, &PanelWindow::chkDominantNoteCutChange);
  connect(chkHighNoteCut, &QCheckBox::toggled, this, &PanelWindow::chkHighNoteCutChange);
  connect(cmbGuitarTuning, &QComboBox::currentIndexChanged, this, &PanelWindow::cmbGuitarTuningChange);
  connect(cmbSemitonesVariation, &QComboBox::currentIndexChanged, this,
          &PanelWindow::cmbSemitonesVariationChange);
  connect(cmbAssignCtrlUNO, &QComboBox::currentIndexChanged, this, &PanelWindow::controlOneAssignChange);
  connect(cmbAssignCtrlDUE, &QComboBox::currentIndexChanged, this, &PanelWindow::controlTwoAssignChange);
  connect(cmbAssignCtrlTRE, &QComboBox::currentIndexChanged, this, &PanelWindow::controlThreeAssignChange);
  connect(cmbAssignCtrlQUATTRO, &QComboBox::currentIndexChanged, this,
          &PanelWindow::controlFourAssignChange);
  connect(cmbAssignRemote, &QComboBox::currentIndexChanged, this, &PanelWindow::remoteAssignChange);
  for (QRadioButton* button : {chkBypassShortPress, chkChangePresetShortPress, chkBypassLongPress,
                               chkChangePresetLongPress})
    connect(button, &QRadioButton::toggled, this, &PanelWindow::footswitchChange);
  render();
}

std::array<QWidget*, 10> PanelWindow::displayOnlyControls() const {
  return {dialDry, dialMinus1Oct, dialSubMix, dialMinus2Oct, dialLowPass,
          dialHighPass, dialRange, dial1stHarmonic, swtWave, swtSplit};
}

void PanelWindow::setPanelEnabled(bool enable) {
  for (QWidget* child : findChildren<QWidget*>()) child->setEnabled(enable);
  for (QWidget* control : displayOnlyControls()) control->setEnabled(false);
  showAb();
}

void PanelWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  formShow();
}

void PanelWindow::formShow() {
  const QString name =
      QString::fromStdString(marrowen::algorithmResourceName(app_.selectedEffectName.toStdString()));
  app_.debugLog(QStringLiteral("resource name: ") + name);
  if (!app_.loadResourceLines(name)) return;
  const QString header = app_.resourceLines.value(0);
  app_.debugLog(header);
  if (!marrowen::takeAddresses(app_.settings(), header.toStdString())) {
    app_.dialogs().message(QStringLiteral(
        "The algorithm image of \"%1\" has no valid header; the parameter addresses were left as they were.")
                               .arg(app_.selectedEffectName));
  }
}

void PanelWindow::apply(const marrowen::EditOutcome& outcome) {
  if (!outcome.message.empty()) app_.dialogs().message(QString::fromStdString(outcome.message));
  if (outcome.write) {
    const CommandNames names = liveWriteNames(*outcome.write);
    if (app_.mainWindow()->showOutcome(app_.session().writeParameter(*outcome.write), names))
      app_.debugLog(names.done);
  }
  app_.history().record(shownValues_, app_.settings().values());
  // The controls show the model: a refused edit returns to the value the pedal keeps.
  render();
}

CommandNames PanelWindow::liveWriteNames(const marrowen::ParameterWrite& write) {
  const auto index = static_cast<std::size_t>(write.parameter);
  const QString name = QString::fromLatin1(marrowen::kParameterBlockOrder[index].data(),
                                           static_cast<qsizetype>(marrowen::kParameterBlockOrder[index].size()));
  QString value = QStringLiteral("0x%1").arg(write.value, 8, 16, QLatin1Char('0')).toUpper().replace("0X", "0x");
  switch (write.parameter) {
    case ParameterIndex::InputLevel:
    case ParameterIndex::WaveClip:
      if (write.value <= marrowen::kLevelFullScale) value = QString::number(write.value >> marrowen::kLevelShift);
      break;
    case ParameterIndex::HarmonicPitch:
      if (const auto item = marrowen::pitchItemOfValue(write.value))
        value = QString::fromLatin1(marrowen::kHarmonicPitchItems[static_cast<std::size_t>(*item)].data());
      break;
    case ParameterIndex::DominantNoteCut:
    case ParameterIndex::HighNotesCut: value = write.value ? QStringLiteral("on") : QStringLiteral("off"); break;
    default: break;
  }
  return {name, name + QLatin1Char(' ') + value + QStringLiteral(" sent")};
}

void PanelWindow::variableWavePitchChange() {
  apply(marrowen::choosePitchStep(app_.settings(), cmbVariableWavePitch->currentIndex()));
}

void PanelWindow::chkDominantNoteCutChange() {
  apply(marrowen::setNoteCut(app_.settings(), ParameterIndex::DominantNoteCut, chkDominantNoteCut->isChecked()));
}

void PanelWindow::chkHighNoteCutChange() {
  apply(marrowen::setNoteCut(app_.settings(), ParameterIndex::HighNotesCut, chkHighNoteCut->isChecked()));
}

void PanelWindow::cmbGuitarTuningChange() { marrowen::chooseTuning(app_.settings(), cmbGuitarTuning->currentIndex()); }

void PanelWindow::cmbSemitonesVariationChange() {
  if (const auto line = marrowen::choosePitchVariation(app_.settings(), cmbSemitonesVariation->currentText().toStdString()))
    app_.debugLog(QString::fromStdString(*line));
}

void PanelWindow::slotChanged(ControlSlot slot, QComboBox* box) {
  apply(marrowen::chooseSlotItem(app_.settings(), slot, box->currentIndex()));
}

void PanelWindow::controlOneAssignChange() { slotChanged(ControlSlot::One, cmbAssignCtrlUNO); }
void PanelWindow::controlTwoAssignChange() { slotChanged(ControlSlot::Two, cmbAssignCtrlDUE); }
void PanelWindow::controlThreeAssignChange() { slotChanged(ControlSlot::Three, cmbAssignCtrlTRE); }
void PanelWindow::controlFourAssignChange() { slotChanged(ControlSlot::Four, cmbAssignCtrlQUATTRO); }
void PanelWindow::remoteAssignChange() { slotChanged(ControlSlot::Remote, cmbAssignRemote); }

void PanelWindow::footswitchChange() {
  app_.settings().footswitch = {chkChangePresetShortPress->isChecked(), chkBypassLongPress->isChecked()};
}

void PanelWindow::showDialValue(DialWidget* d, std::uint32_t value, std::uint32_t fullScale) {
  const bool levels = fullScale == marrowen::kLevelFullScale;
  const QString raw = QStringLiteral("0x%1").arg(value, 8, 16, QLatin1Char('0')).toUpper().replace("0X", "0x");
  QString tip;
  if (value > fullScale) {
    d->showValue(QStringLiteral("-"), 0);
    tip = QStringLiteral("The value %1 is beyond this dial's scale").arg(raw);
  } else if (levels) {
    const int level = static_cast<int>(value >> marrowen::kLevelShift);
    d->showValue(QString::number(level), level);
    tip = QStringLiteral("Level %1 of %2 (sent as %3)").arg(level).arg(marrowen::kMaxLevel).arg(raw);
  } else {
    d->showValue(QString::number(value), static_cast<int>(value));
    tip = QStringLiteral("Step %1 of %2 (sent as %3)").arg(value).arg(fullScale).arg(raw);
  }
  if (d->isIndicator())
    tip = QStringLiteral("Shows the pedal's own knob as read by the last Request or loaded from a preset; "
                         "turn the knob on the pedal to change it.\n") + tip;
  else if (d == dialInputLevel)
    tip = inputLevelHint_ + QStringLiteral("\r\n") + tip;
  else
    tip += QStringLiteral("\nDrag up or down, or use the wheel or the arrow keys; hold Shift for fine steps; "
                          "double-click to type a level.");
  d->setToolTip(tip);
}

void PanelWindow::showAb() {
  const bool b = app_.abSlots().playing() == marrowen::AbSlots::Slot::B;
  btnAB->setText(b ? QStringLiteral("Playing B") : QStringLiteral("Playing A"));
  btnAB->setEnabled(app_.abSlots().hasB() && btnCopyToB->isEnabled());
}

void PanelWindow::render() {
  const marrowen::PedalSettings& settings = app_.settings();
  const auto values = settings.values();
  shownValues_ = values;
  const marrowen::PanelSettings s = marrowen::panelSettingsOfValues(values);
  std::vector<std::unique_ptr<QSignalBlocker>> blocked;
  for (QObject* child : findChildren<QWidget*>()) blocked.push_back(std::make_unique<QSignalBlocker>(child));

  // A value beyond its dial's full scale is not shown rather than pinned to the end.
  auto dial = [&](DialWidget* d, ParameterIndex parameter, std::uint32_t fullScale, int angle) {
    const std::uint32_t value = values[static_cast<std::size_t>(parameter)];
    if (value <= fullScale) d->setAngle(angle);
    showDialValue(d, value, fullScale);
  };
  dial(dialDry, ParameterIndex::Dry, marrowen::kLevelFullScale, s.dial_dry);
  dial(dialSubMix, ParameterIndex::SubMix, marrowen::kLevelFullScale, s.dial_sub_mix);
  dial(dialMinus1Oct, ParameterIndex::Minus1Oct, marrowen::kLevelFullScale, s.dial_minus1_oct);
  dial(dialMinus2Oct, ParameterIndex::Minus2Oct, marrowen::kLevelFullScale, s.dial_minus2_oct);
  if (s.wave_on) swtWave->setChecked(*s.wave_on);
  dial(dialLowPass, ParameterIndex::LowPass, marrowen::kLowPassFullScale, s.dial_low_pass);
  dial(dialHighPass, ParameterIndex::HighPass, marrowen::kHighPassFullScale, s.dial_high_pass);
  dial(dial1stHarmonic, ParameterIndex::FirstHarmonic, marrowen::kLevelFullScale, s.dial_1st_harmonic);
  if (s.split_on) swtSplit->setChecked(*s.split_on);
  dial(dialRange, ParameterIndex::Range, marrowen::kRangeFullScale, s.dial_range);
  dial(dialInputLevel, ParameterIndex::InputLevel, marrowen::kLevelFullScale, s.dial_input_level);
  dial(dialClipWave, ParameterIndex::WaveClip, marrowen::kLevelFullScale, s.dial_clip_wave);
  if (s.pitch_item) cmbVariableWavePitch->setCurrentIndex(*s.pitch_item);
  chkDominantNoteCut->setChecked(s.dominant_note_cut_checked);
  chkHighNoteCut->setChecked(s.high_note_cut_checked);

  (settings.footswitch.short_press_change_preset ? chkChangePresetShortPress : chkBypassShortPress)->setChecked(true);
  (settings.footswitch.long_press_bypass ? chkBypassLongPress : chkChangePresetLongPress)->setChecked(true);
  QComboBox* const slotBoxes[marrowen::kControlCount] = {cmbAssignCtrlUNO, cmbAssignCtrlDUE, cmbAssignCtrlTRE,
                                                        cmbAssignCtrlQUATTRO, cmbAssignRemote};
  for (int i = 0; i < marrowen::kControlCount; ++i) slotBoxes[i]->setCurrentIndex(settings.slotItems[static_cast<std::size_t>(i)]);
  cmbGuitarTuning->setCurrentIndex(settings.tuning);
  cmbSemitonesVariation->setCurrentIndex(settings.pitchVariation + marrowen::kInitialPitchVariationItem);
  // Repaint the dials whose angles were set while their signals were blocked.
  update();
}

// The panel's controls and their layout: what each control is, where it sits, its hint,
// and which handler it runs. What the handlers do is in panel_window.cpp.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>
#include <QGroupBox>
#include <QAction>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/panel_rules.h"
#include "core/pedal_settings.h"
#include "editor/dial_widget.h"
#include "editor/editor_controller.h"
#include "editor/panel_window.h"
#include "editor/switch_widget.h"

using marrowen::ParameterIndex;

namespace {
// Tooltip text: each literal becomes one line, read as Latin-1, and the lines are joined with
// CRLF.
QString hintLines(std::initializer_list<const char*> lines) {
  QStringList list;
  for (const char* l : lines) list << QString::fromLatin1(l);
  return list.join(QStringLiteral("\r\n"));
}

// Sets the object name and returns the same pointer, so each control can be created and named in
// one assignment.
template <typename T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Takes any range of items with data() and size(). The length is passed explicitly, so the items
// need not end in a null character.
QStringList itemList(auto const& texts) {
  QStringList list;
  for (auto t : texts) list << QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()));
  return list;
}
}  // namespace

// The builders create the member widgets that addHints, connectHandlers and render() all use, so
// they must run first.
void PanelWindow::buildControls() {
  QGridLayout* dials = buildDials();
  QHBoxLayout* pitchRow = buildPitchRow();
  QGroupBox* tracking = buildTracking();
  QGroupBox* footswitch = buildFootswitch();
  QGroupBox* assign = buildAssignments();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->setSpacing(4);
  // Stretch factor 1: any spare height goes to the dial grid, not to the rows below.
  layout->addLayout(dials, 1);
  layout->addLayout(pitchRow);
  auto* groups = new QHBoxLayout;
  groups->addWidget(tracking, 1);
  groups->addWidget(footswitch, 1);
  layout->addLayout(groups);
  layout->addWidget(assign);
  // Created hidden; render() shows it only when some value is not held by the pedal.
  notOnPedalLabel = new QLabel;
  notOnPedalLabel->setObjectName(QStringLiteral("notOnPedalLabel"));
  notOnPedalLabel->setWordWrap(true);
  notOnPedalLabel->setStyleSheet(QStringLiteral("color: #b00020; font-weight: bold"));
  notOnPedalLabel->hide();
  layout->addWidget(notOnPedalLabel);
  // The window takes the size its controls need in the current look (about 333 x 517
  // in the plain look), and the player cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  addHints();
  // The initial tuning and variation are chosen before connectHandlers, so these choices run no
  // handler and change no settings.
  tuningBox->setCurrentIndex(marrowen::kNoTuningSelected);
  pitchVariationBox->setCurrentIndex(marrowen::kInitialPitchVariationItem);

  // connectHandlers must follow every builder, because it reaches each control through its member
  // pointer.
  connectHandlers();
  render();
}

QGridLayout* PanelWindow::buildDials() {
  // Dials with their captions below.
  auto dialBox = [](DialWidget*& dial, const char* name, const char* caption, std::uint32_t) {
    // Each call stores the new dial in the member passed by reference and returns the cell holding
    // the dial and its caption.
    dial = named(new DialWidget, name);
    dial->setAccessibleName(QString::fromLatin1(caption));
    // Every dial, whatever its scale, gets the same kMaxLevel.
    dial->setMaxLevel(marrowen::kMaxLevel);
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    column->addWidget(dial, 1);
    auto* label = new QLabel(QString::fromLatin1(caption));
    label->setAlignment(Qt::AlignCenter);
    // The caption is the dial's buddy, so the label is tied to the dial it names.
    label->setBuddy(dial);
    column->addWidget(label);
    return box;
  };
  auto switchBox = [](SwitchWidget*& sw, const char* name, const char* caption) {
    sw = named(new SwitchWidget, name);
    sw->setAccessibleName(QString::fromLatin1(caption));
    // Both switches are always indicators: the tooltip says they follow the pedal and can only be
    // flipped on the pedal itself.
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
    // The stretch above pushes the switch and its caption to the bottom of the cell, level with
    // the captions of the dials in the same row.
    column->addStretch();
    column->addWidget(sw, 0, Qt::AlignHCenter);
    column->addWidget(label);
    return box;
  };

  auto* dials = new QGridLayout;
  dials->setSpacing(4);
  // Two rows of six: the pedal's own knobs, the switches, and the two live dials at the
  // end of the second row. Low enough for the panel to fit a 768-pixel screen in every look.
  dials->addWidget(dialBox(dryDial, "dryDial", "Dry", marrowen::kLevelFullScale), 0, 0);
  dials->addWidget(dialBox(minus1OctDial, "minus1OctDial", "-1 OCT", marrowen::kLevelFullScale), 0, 1);
  dials->addWidget(dialBox(subMixDial, "subMixDial", "Sub Mix", marrowen::kLevelFullScale), 0, 2);
  dials->addWidget(dialBox(minus2OctDial, "minus2OctDial", "-2 OCT", marrowen::kLevelFullScale), 0, 3);
  dials->addWidget(dialBox(lowPassDial, "lowPassDial", "Low Pass", marrowen::kLowPassFullScale), 0, 4);
  dials->addWidget(dialBox(highPassDial, "highPassDial", "High Pass", marrowen::kHighPassFullScale), 0, 5);
  dials->addWidget(dialBox(rangeDial, "rangeDial", "Range", marrowen::kRangeFullScale), 1, 0);
  dials->addWidget(dialBox(firstHarmonicDial, "firstHarmonicDial", "1st Harmonic", marrowen::kLevelFullScale), 1, 1);
  dials->addWidget(switchBox(waveSwitch, "waveSwitch", "Wave"), 1, 2);
  dials->addWidget(switchBox(splitSwitch, "splitSwitch", "Split"), 1, 3);
  dials->addWidget(dialBox(inputLevelDial, "inputLevelDial", "Input Level", marrowen::kLevelFullScale), 1, 4);
  dials->addWidget(dialBox(clipWaveDial, "clipWaveDial", "Wave Clip", marrowen::kLevelFullScale), 1, 5);
  // The eight dials of the standard parameters show the pedal's own knobs: they are
  // drawn as gauges and say so, so nobody tries to turn them.
  for (DialWidget* d : {dryDial, minus1OctDial, subMixDial, minus2OctDial, lowPassDial, highPassDial, rangeDial,
                        firstHarmonicDial}) {
    // Disabled here for the first layout. showAvailability later enables all children and then
    // disables these again through displayOnlyControls.
    d->setEnabled(false);
    d->setIndicator(true);
  }
  return dials;
}

QHBoxLayout* PanelWindow::buildPitchRow() {
  pitchStepBox = named(new QComboBox, "pitchStepBox");
  pitchStepBox->addItems(itemList(marrowen::kHarmonicPitchItems));
  pitchStepBox->setMaxVisibleItems(12);
  // The box starts with no item selected, and render() selects one only when the settings yield a
  // pitch step, so it can stay blank.
  pitchStepBox->setCurrentIndex(-1);
  pitchStepBox->setAccessibleName(QStringLiteral("1st Harmonic Pitch"));
  auto* pitchRow = new QHBoxLayout;
  auto* pitchLabel = new QLabel(QStringLiteral("1st Harmonic Pitch"));
  pitchLabel->setBuddy(pitchStepBox);
  pitchRow->addWidget(pitchLabel);
  pitchRow->addWidget(pitchStepBox, 1);
  // A/B compare: B takes what plays, then one button (Ctrl+B) switches between the two.
  copyToBButton = named(new QPushButton(QStringLiteral("Copy to B")), "copyToBButton");
  copyToBButton->setToolTip(QStringLiteral("Keeps the settings playing now in slot B"));
  abButton = named(new QPushButton, "abButton");
  abButton->setToolTip(QStringLiteral("Switches the pedal between A and B, sending only what differs (Ctrl+B)"));
  // The key is the action's, not the button's: a button's key clicks it only a moment
  // later (an animated click) and only in the panel.
  abAction_ = new QAction(QStringLiteral("Switch A/B"), this);
  // The shortcut works wherever this window has focus. The main window adds the same action, so
  // Ctrl+B also works there.
  abAction_->setObjectName(QStringLiteral("abAction"));
  abAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
  // addAction registers the action with the panel; without it the shortcut would not fire from
  // here.
  addAction(abAction_);
  pitchRow->addWidget(copyToBButton);
  pitchRow->addWidget(abButton);
  return pitchRow;
}

QGroupBox* PanelWindow::buildTracking() {
  // Tracking functions.
  tuningBox = named(new QComboBox, "tuningBox");
  tuningBox->addItems(itemList(marrowen::kTuningItems));
  tuningBox->setAccessibleName(QStringLiteral("Tuning"));
  // Its starting index is set later in buildControls, after the hints and before the handlers.
  pitchVariationBox = named(new QComboBox, "pitchVariationBox");
  pitchVariationBox->addItems(itemList(marrowen::kPitchVariationItems));
  pitchVariationBox->setAccessibleName(QStringLiteral("Pitch Variation"));
  dominantNoteCutBox = named(new QCheckBox(QStringLiteral("Dominant Notes Cut")), "dominantNoteCutBox");
  highNoteCutBox = named(new QCheckBox(QStringLiteral("High Notes Cut")), "highNoteCutBox");
  auto* tracking = new QGroupBox(QStringLiteral("Tracking Functions"));
  auto* trackingGrid = new QGridLayout(tracking);
  trackingGrid->addWidget(tuningBox, 0, 0, 1, 2);
  auto* variationLabel = new QLabel(QStringLiteral("Pitch Variation"));
  variationLabel->setBuddy(pitchVariationBox);
  trackingGrid->addWidget(variationLabel, 1, 0);
  trackingGrid->addWidget(pitchVariationBox, 1, 1);
  trackingGrid->addWidget(dominantNoteCutBox, 2, 0);
  trackingGrid->addWidget(highNoteCutBox, 2, 1);
  return tracking;
}

QGroupBox* PanelWindow::buildFootswitch() {
  // Footswitch behaviour: two radio groups.
  shortPressBypassButton = named(new QRadioButton(QStringLiteral("Bypass")), "shortPressBypassButton");
  shortPressChangePresetButton = named(new QRadioButton(QStringLiteral("Change Preset")), "shortPressChangePresetButton");
  longPressBypassButton = named(new QRadioButton(QStringLiteral("Bypass")), "longPressBypassButton");
  longPressChangePresetButton = named(new QRadioButton(QStringLiteral("Change Preset")), "longPressChangePresetButton");
  // All four radio buttons share the group box as parent, so without these groups they would form
  // one exclusive set of four. Each group makes its own pair exclusive on its own.
  auto* shortGroup = new QButtonGroup(this);
  shortGroup->addButton(shortPressBypassButton);
  shortGroup->addButton(shortPressChangePresetButton);
  auto* longGroup = new QButtonGroup(this);
  longGroup->addButton(longPressBypassButton);
  longGroup->addButton(longPressChangePresetButton);
  // These defaults are set before any handler is connected, so they change nothing; render() later
  // shows the real footswitch settings.
  shortPressBypassButton->setChecked(true);
  longPressChangePresetButton->setChecked(true);
  auto* footswitch = new QGroupBox(QStringLiteral("Footswitch"));
  auto* footGrid = new QGridLayout(footswitch);
  footGrid->addWidget(new QLabel(QStringLiteral("Footswitch Short Press:")), 0, 0, 1, 2);
  footGrid->addWidget(shortPressBypassButton, 1, 0);
  footGrid->addWidget(shortPressChangePresetButton, 1, 1);
  footGrid->addWidget(new QLabel(QStringLiteral("Footswitch Long Press:")), 2, 0, 1, 2);
  footGrid->addWidget(longPressBypassButton, 3, 0);
  footGrid->addWidget(longPressChangePresetButton, 3, 1);
  return footswitch;
}

QGroupBox* PanelWindow::buildAssignments() {
  // Control assignments.
  auto* assign = new QGroupBox(QStringLiteral("Assign Controls"));
  auto* assignGrid = new QGridLayout(assign);
  // Each logical row takes two grid rows, caption above box. Row 1, for example, puts the label in
  // grid row 2 and the box in grid row 3.
  auto assignBox = [&](QComboBox*& box, const char* name, const char* caption, const QStringList& items, int row,
                       int column) {
    box = named(new QComboBox, name);
    box->addItems(items);
    // Index 0 is set before connectHandlers, so this first selection runs no slot handler.
    box->setCurrentIndex(0);
    box->setAccessibleName(QString::fromLatin1(caption));
    auto* label = new QLabel(QString::fromLatin1(caption));
    label->setBuddy(box);
    assignGrid->addWidget(label, row * 2, column);
    assignGrid->addWidget(box, row * 2 + 1, column);
  };
  const QStringList levelItems = itemList(marrowen::kLevelControlItems);
  const QStringList noteItems = itemList(marrowen::kNoteCutControlItems);
  assignBox(controlOneBox, "controlOneBox", "Control I", levelItems, 0, 0);
  assignBox(controlTwoBox, "controlTwoBox", "Control II", levelItems, 0, 1);
  assignBox(remoteBox, "remoteBox", "Remote Footswitch", itemList(marrowen::kRemoteItems), 0, 2);
  assignBox(controlThreeBox, "controlThreeBox", "Control III", noteItems, 1, 0);
  assignBox(controlFourBox, "controlFourBox", "Control IV", noteItems, 1, 1);
  return assign;
}

void PanelWindow::addHints() {
  tuningBox->setToolTip(hintLines(
      {"Select the tuning of your instrument and the pitch variation", "in the box below. Example:",
       "- if you play in standard tuning 1 half-step down select standard tuning and -1 Pitch.",
       "- if you play in standard tuning and use capo on 3rd fret select standard tuning and +3 Pitch."}));
  pitchVariationBox->setToolTip(hintLines({"Select the pitch variation in semitones from -5 to +3"}));
  dominantNoteCutBox->setToolTip(hintLines(
      {"Improves tracking on lowest chord (E-open chord in standard tuning) when RANGE is set high.",
       "Make sure to choose the right tuning for your instrument before applying this parameter.",
       "Like any other parameter, this parameter can either be stored permanently on pedal or assigned to a CTRL "
       "button."}));
  highNoteCutBox->setToolTip(hintLines(
      {"Removes tracking and noise on higher strings (e.g. open G string and first frets in standard tuning)",
       "Make sure to choose the right tuning for your instrument before applying this parameter.",
       "Like any other parameter, this parameter can either be stored permanently on pedal or assigned to a CTRL "
       "button."}));
  // Kept in a member because showDialValue rebuilds this dial's tooltip on every render and puts
  // the hint back in front.
  inputLevelHint_ = hintLines(
      {"Set level of input signal to the octave down effect. It does not affect dry.",
       "Adjust if you hear too much distortion on the sub. By deafult it is set to mid position."});
  inputLevelDial->setToolTip(inputLevelHint_);
}

void PanelWindow::connectHandlers() {
  // Handlers run for the player's changes; render() sets the controls with their signals
  // blocked, so showing the model never sends.
  // The live dials ask for a level; the model decides, and render() shows what it keeps.
  for (auto [d, parameter] : {std::pair{inputLevelDial, ParameterIndex::InputLevel},
                              std::pair{clipWaveDial, ParameterIndex::WaveClip}}) {
    connect(d, &DialWidget::levelChosen, this, [this, parameter](int level) {
      apply(marrowen::turnDial(controller_.settings(), parameter, level));
    });
  }
  // Copy and switch go straight to the controller. The button and the action each call switchAb,
  // so a click does not pass through the action.
  connect(copyToBButton, &QPushButton::clicked, &controller_, &EditorController::copyToB);
  connect(abButton, &QPushButton::clicked, &controller_, &EditorController::switchAb);
  connect(abAction_, &QAction::triggered, &controller_, &EditorController::switchAb);
  // currentIndexChanged also fires on changes made in code, which is why render() blocks signals
  // and the initial indices are set before these connects.
  connect(pitchStepBox, &QComboBox::currentIndexChanged, this, &PanelWindow::pitchStepChosen);
  connect(dominantNoteCutBox, &QCheckBox::toggled, this, &PanelWindow::dominantNoteCutToggled);
  connect(highNoteCutBox, &QCheckBox::toggled, this, &PanelWindow::highNoteCutToggled);
  connect(tuningBox, &QComboBox::currentIndexChanged, this, &PanelWindow::tuningChosen);
  connect(pitchVariationBox, &QComboBox::currentIndexChanged, this,
          &PanelWindow::pitchVariationChosen);
  connect(controlOneBox, &QComboBox::currentIndexChanged, this, &PanelWindow::controlOneChosen);
  connect(controlTwoBox, &QComboBox::currentIndexChanged, this, &PanelWindow::controlTwoChosen);
  connect(controlThreeBox, &QComboBox::currentIndexChanged, this, &PanelWindow::controlThreeChosen);
  connect(controlFourBox, &QComboBox::currentIndexChanged, this,
          &PanelWindow::controlFourChosen);
  connect(remoteBox, &QComboBox::currentIndexChanged, this, &PanelWindow::remoteChosen);
  // Every change in a pair toggles two buttons, so footswitchChosen runs twice per click.
  for (QRadioButton* button : {shortPressBypassButton, shortPressChangePresetButton, longPressBypassButton,
                               longPressChangePresetButton})
    connect(button, &QRadioButton::toggled, this, &PanelWindow::footswitchChosen);
}

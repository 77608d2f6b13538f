/*
 * Builds a debug console window: a row of log and EEPROM controls and a row of raw send and filter
 * controls above a LogView. The log controls act here: clear, scroll to top, and the scrollDOWN
 * box that sets autoScroll_, which DebugLog checks to follow the end after each appended line.
 * Closing hides the window, so the log is kept.
 */
#include "editor/debug_console.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/log_view.h"

namespace {
// Sets the object name and returns the widget, so each control is created and named in one line.
template <typename T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}
}  // namespace

// Builds 48 names, four octaves from A1: the octave number rises at each C, so the list runs A1,
// A#1, B1, C2, and so on up to G#5.
QStringList TformPrint::NoteNames() {
  static const char* const kNames[] = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};
  QStringList names;
  int octave = 1;
  for (int i = 0; i < 48; ++i) {
    const int pitch = i % 12;
    if (pitch == 3) ++octave;  // the octave number rises at each C
    names << QString::fromLatin1(kNames[pitch]) + QString::number(octave);
  }
  return names;
}

// The window has a parent but is its own top-level window through Qt::Window.
TformPrint::TformPrint(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("formPrint"));
  setWindowTitle(QStringLiteral("Debug Console"));
  resize(506, 652);
  move(1075, 0);

  btnClear = named(new QPushButton(QStringLiteral("Clear")), "btnClear");
  btnScrollTop = named(new QPushButton(QStringLiteral("UP")), "btnScrollTop");
  CheckBox1 = named(new QCheckBox(QStringLiteral("scrollDOWN")), "CheckBox1");
  // Starts ticked; CheckBox1Change is connected later, so it does not run for this.
  CheckBox1->setChecked(true);
  btnEraseEeprom = named(new QPushButton(QStringLiteral("Erase EEPROM")), "btnEraseEeprom");
  btnReadEEPROM = named(new QPushButton(QStringLiteral("Read E2P")), "btnReadEEPROM");
  edtStartAddress = named(new QLineEdit(QStringLiteral("0")), "edtStartAddress");
  edtEndAddress = named(new QLineEdit(QStringLiteral("16383")), "edtEndAddress");
  edtStartAddress->setAccessibleName(QStringLiteral("EEPROM start address"));
  edtEndAddress->setAccessibleName(QStringLiteral("EEPROM end address"));
  cmbI2Caddr = named(new QComboBox, "cmbI2Caddr");
  cmbI2Caddr->addItems({QStringLiteral("50"), QStringLiteral("51")});
  // Index -1 leaves the I2C box with no choice shown.
  cmbI2Caddr->setCurrentIndex(-1);
  cmbI2Caddr->setAccessibleName(QStringLiteral("EEPROM I2C address"));
  edtAddress = named(new QLineEdit(QStringLiteral("addr")), "edtAddress");
  edtData = named(new QLineEdit(QStringLiteral("data")), "edtData");
  edtAddress->setAccessibleName(QStringLiteral("Raw send address"));
  edtData->setAccessibleName(QStringLiteral("Raw send data"));
  btnSend = named(new QPushButton(QStringLiteral("Send")), "btnSend");
  cmbNotePicker = named(new QComboBox, "cmbNotePicker");
  cmbNotePicker->addItems(NoteNames());
  // Set before the connect below, so cmbNotePickerChange is not called for it.
  cmbNotePicker->setCurrentIndex(0);
  cmbNotePicker->setAccessibleName(QStringLiteral("Note"));
  edtQ = named(new QLineEdit(QStringLiteral("1.41")), "edtQ");
  edtBoost = named(new QLineEdit(QStringLiteral("0")), "edtBoost");
  edtQ->setAccessibleName(QStringLiteral("Q"));
  edtBoost->setAccessibleName(QStringLiteral("Boost"));
  btnGetNoteFrequency = named(new QPushButton(QStringLiteral("Calc Coeff.")), "btnGetNoteFrequency");
  Memo1 = named(new LogView, "Memo1");

  // Caps the short numeric fields at 56 pixels and the raw send fields at 80, so the rows stay
  // compact.
  for (QLineEdit* field : {edtStartAddress, edtEndAddress, edtQ, edtBoost}) field->setMaximumWidth(56);
  for (QLineEdit* field : {edtAddress, edtData}) field->setMaximumWidth(80);

  auto* row1 = new QHBoxLayout;
  // The fields carry no captions; their starting texts and accessible names say what they hold.
  for (QWidget* w : std::initializer_list<QWidget*>{btnClear, btnScrollTop, CheckBox1, btnEraseEeprom,
                                                    btnReadEEPROM, edtStartAddress, edtEndAddress, cmbI2Caddr})
    row1->addWidget(w);
  row1->addStretch();
  auto* row2 = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{edtAddress, edtData, btnSend, cmbNotePicker, edtQ, edtBoost,
                                                    btnGetNoteFrequency})
    row2->addWidget(w);
  row2->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addLayout(row1);
  layout->addLayout(row2);
  // Stretch factor 1 gives the log the height the two rows leave.
  layout->addWidget(Memo1, 1);

  connect(btnClear, &QPushButton::clicked, this, &TformPrint::btnClearClick);
  connect(btnScrollTop, &QPushButton::clicked, this, &TformPrint::btnScrollTopClick);
  connect(CheckBox1, &QCheckBox::toggled, this, &TformPrint::CheckBox1Change);
  connect(btnEraseEeprom, &QPushButton::clicked, this, &TformPrint::btnEraseEepromClick);
  connect(btnReadEEPROM, &QPushButton::clicked, this, &TformPrint::btnReadEEPROMClick);
  connect(btnSend, &QPushButton::clicked, this, &TformPrint::btnSendClick);
  connect(cmbNotePicker, &QComboBox::currentIndexChanged, this, &TformPrint::cmbNotePickerChange);
  // Q and boost report every text change, not only finished edits.
  connect(edtQ, &QLineEdit::textChanged, this, &TformPrint::edtQChange);
  connect(edtBoost, &QLineEdit::textChanged, this, &TformPrint::edtBoostChange);
  connect(btnGetNoteFrequency, &QPushButton::clicked, this, &TformPrint::btnGetNoteFrequencyClick);
}

void TformPrint::DebugLog(const QString& text) {
  Memo1->appendLine(text);
  // Follows the end only while autoScroll_ is set.
  if (autoScroll_) Memo1->scrollToEnd();
}

// Appends without scrolling, whatever the check box says.
void TformPrint::AppendLogLine(const QString& text) { Memo1->appendLine(text); }

void TformPrint::btnClearClick() { Memo1->clear(); }

void TformPrint::btnScrollTopClick() { Memo1->scrollToTop(); }

// Reads the box itself; the toggled argument is not taken.
void TformPrint::CheckBox1Change() { autoScroll_ = CheckBox1->isChecked(); }

void TformPrint::closeEvent(QCloseEvent* event) {
  hide();  // closing only hides the console; the log survives
  // Ignoring the event stops Qt from closing the window after the hide.
  event->ignore();
}

// EEPROM tools, raw send and the filter coefficient tools are wired by their own files.
void TformPrint::btnEraseEepromClick() {}
void TformPrint::btnReadEEPROMClick() {}
void TformPrint::btnSendClick() {}
void TformPrint::cmbNotePickerChange() {}
void TformPrint::edtQChange() {}
void TformPrint::edtBoostChange() {}
void TformPrint::btnGetNoteFrequencyClick() {}

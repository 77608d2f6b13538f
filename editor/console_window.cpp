/*
 * Builds the debug console window and wires its controls. The log controls act on the LogView
 * directly; EEPROM erase and read and the raw send go to the EditorController, the EEPROM ones
 * after their address fields are checked; the note, Q, boost and coefficient controls update
 * filter_ through selectFilterNote, applyQField, applyBoostField and calcCoefficients, whose lines
 * go to this log. Messages and confirmations go through Dialogs. Closing hides the window rather
 * than destroying it, so the log and the filter settings persist.
 */
#include "editor/link_text.h"
#include "editor/console_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

#include "core/hex_text.h"
#include "editor/dialogs.h"
#include "editor/filter_generator.h"
#include "editor/log_view.h"
#include "editor/sized_line_edit.h"
#include "core/pedal_messages.h"
#include "editor/editor_controller.h"

namespace {
// Sets the object name and hands the widget back, so each control is created and named in one
// expression.
template <typename T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}
}  // namespace

ConsoleWindow::ConsoleWindow(EditorController& controller, Dialogs& dialogs)
    : QWidget(nullptr, Qt::Window), controller_(controller), dialogs_(dialogs) {
  // The object name keys the window's place in windows.ini.
  setObjectName(QStringLiteral("formPrint"));
  setWindowTitle(QStringLiteral("Debug Console"));
  resize(kDesignWidth, kDesignHeight);
  move(1075, 0);

  clearButton = named(new QPushButton(QStringLiteral("Clear")), "clearButton");
  scrollTopButton = named(new QPushButton(QStringLiteral("UP")), "scrollTopButton");
  autoScrollBox = named(new QCheckBox(QStringLiteral("scrollDOWN")), "autoScrollBox");
  // Ticked to match autoScroll_, which starts true.
  autoScrollBox->setChecked(true);
  eraseEepromButton = named(new QPushButton(QStringLiteral("Erase EEPROM")), "eraseEepromButton");
  readEepromButton = named(new QPushButton(QStringLiteral("Read E2P")), "readEepromButton");
  startAddressField = named(new SizedLineEdit(QStringLiteral("0"), QStringLiteral("00000")), "startAddressField");
  endAddressField = named(new SizedLineEdit(QStringLiteral("16383"), QStringLiteral("00000")), "endAddressField");
  startAddressField->setAccessibleName(QStringLiteral("EEPROM start address"));
  endAddressField->setAccessibleName(QStringLiteral("EEPROM end address"));
  i2cAddressBox = named(new QComboBox, "i2cAddressBox");
  i2cAddressBox->addItems({QStringLiteral("50"), QStringLiteral("51")});
  // Index -1 leaves the box blank; readEepromClicked then reads at 50.
  i2cAddressBox->setCurrentIndex(-1);
  i2cAddressBox->setAccessibleName(QStringLiteral("EEPROM I2C address"));
  rawAddressField = named(new SizedLineEdit(QStringLiteral("addr"), QStringLiteral("DDDD")), "rawAddressField");
  rawDataField = named(new SizedLineEdit(QStringLiteral("data"), QStringLiteral("DDDDDDDD")), "rawDataField");
  rawAddressField->setAccessibleName(QStringLiteral("Raw send address"));
  rawDataField->setAccessibleName(QStringLiteral("Raw send data"));
  sendButton = named(new QPushButton(QStringLiteral("Send")), "sendButton");
  noteBox = named(new QComboBox, "noteBox");
  for (std::string_view note : marrowen::kFilterNoteNames)
    noteBox->addItem(QString::fromLatin1(note.data(), static_cast<qsizetype>(note.size())));
  // Set before the signal is connected below, so this choice does not call noteChosen.
  noteBox->setCurrentIndex(0);
  noteBox->setAccessibleName(QStringLiteral("Note"));
  qField = named(new SizedLineEdit(QStringLiteral("1.41"), QStringLiteral("00.00")), "qField");
  boostField = named(new SizedLineEdit(QStringLiteral("0"), QStringLiteral("-00.0")), "boostField");
  qField->setAccessibleName(QStringLiteral("Q"));
  boostField->setAccessibleName(QStringLiteral("Boost"));
  coefficientsButton = named(new QPushButton(QStringLiteral("Calc Coeff.")), "coefficientsButton");
  logView = named(new LogView, "logView");

  // Every field has a visible caption beside it (the fields keep their own texts).
  auto caption = [](const char* text, QWidget* buddy) {
    // The label is made the field's buddy, tying each caption to its field.
    auto* l = new QLabel(QString::fromLatin1(text));
    l->setBuddy(buddy);
    return l;
  };
  auto* row1 = new QHBoxLayout;
  // The list order is the visual order, so each caption sits just before its field.
  for (QWidget* w : std::initializer_list<QWidget*>{
           clearButton, scrollTopButton, autoScrollBox, eraseEepromButton, readEepromButton, caption("From", startAddressField),
           startAddressField, caption("to", endAddressField), endAddressField, caption("I2C", i2cAddressBox), i2cAddressBox})
    row1->addWidget(w);
  row1->addStretch();
  auto* row2 = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{caption("Address", rawAddressField), rawAddressField,
                                                    caption("Data", rawDataField), rawDataField, sendButton,
                                                    caption("Note", noteBox), noteBox,
                                                    caption("Q", qField), qField, caption("Boost", boostField), boostField,
                                                    coefficientsButton})
    row2->addWidget(w);
  row2->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->addLayout(row1);
  layout->addLayout(row2);
  // Stretch factor 1 gives the log all the height the two rows leave.
  layout->addWidget(logView, 1);

  connect(clearButton, &QPushButton::clicked, this, &ConsoleWindow::clearClicked);
  connect(scrollTopButton, &QPushButton::clicked, this, &ConsoleWindow::scrollTopClicked);
  connect(autoScrollBox, &QCheckBox::toggled, this, &ConsoleWindow::autoScrollToggled);
  connect(eraseEepromButton, &QPushButton::clicked, this, &ConsoleWindow::eraseEepromClicked);
  connect(readEepromButton, &QPushButton::clicked, this, &ConsoleWindow::readEepromClicked);
  connect(sendButton, &QPushButton::clicked, this, &ConsoleWindow::sendClicked);
  connect(noteBox, &QComboBox::currentIndexChanged, this, &ConsoleWindow::noteChosen);
  // Q and boost are applied on editingFinished, that is on Return or on losing focus, not on each
  // keystroke.
  connect(qField, &QLineEdit::editingFinished, this, &ConsoleWindow::qEdited);
  connect(boostField, &QLineEdit::editingFinished, this, &ConsoleWindow::boostEdited);
  connect(coefficientsButton, &QPushButton::clicked, this, &ConsoleWindow::coefficientsClicked);
}

void ConsoleWindow::debugLog(const QString& text) {
  logView->appendLine(text);
  if (autoScroll_) logView->scrollToEnd();
}

void ConsoleWindow::appendLogLine(const QString& text) { logView->appendLine(text); }

void ConsoleWindow::clearClicked() { logView->clear(); }

void ConsoleWindow::scrollTopClicked() { logView->scrollToTop(); }

// Reads the box rather than the toggled argument; both agree because it runs on toggled.
void ConsoleWindow::autoScrollToggled() { autoScroll_ = autoScrollBox->isChecked(); }

void ConsoleWindow::closeEvent(QCloseEvent* event) {
  hide();  // closing only hides the console; the log survives
  // Ignoring the event keeps Qt from closing the widget after the hide.
  event->ignore();
}

bool ConsoleWindow::eepromRange(std::uint16_t& start, std::uint16_t& end) {
  const marrowen::EepromRange range =
      marrowen::eepromRangeOf(startAddressField->text().toStdString(), endAddressField->text().toStdString());
  // range.range is empty when eepromRangeOf refuses the fields; its refusal then becomes the
  // message.
  if (!range.range) {
    dialogs_.message(linkText(range.refusal));
    return false;
  }
  // Unpacks the pair into the caller's outputs, which are written only on success.
  std::tie(start, end) = *range.range;
  return true;
}

void ConsoleWindow::eraseEepromClicked() {
  std::uint16_t start = 0, end = 0;
  // A refused range ends the click before any question is asked.
  if (!eepromRange(start, end)) return;
  // An erase cannot be undone: it runs only on a Yes that names the range.
  if (!dialogs_.confirm(QStringLiteral("Erase the pedal's EEPROM from address %1 to %2? "
                                        "What it holds there is lost.")
                             .arg(start)
                             .arg(end)))
    return;
  controller_.eraseEeprom(start, end);
}

void ConsoleWindow::readEepromClicked() {
  std::uint16_t start = 0, end = 0;
  if (!eepromRange(start, end)) return;
  // The box holds the two addresses the EEPROM answers on; none chosen reads at 50.
  const QString i2c = i2cAddressBox->currentIndex() >= 0 ? i2cAddressBox->currentText() : QStringLiteral("50");
  // Text that i2cAddressOf cannot read also falls back to 0x50.
  controller_.readEeprom(marrowen::i2cAddressOf(i2c.toStdString()).value_or(0x50), start, end);
}

void ConsoleWindow::sendClicked() {
  // Both fields go to the controller as typed, with no check here.
  controller_.rawSend(rawAddressField->text(), rawDataField->text());
}

// Passes the chosen index, which follows kFilterNoteNames' order as filled in the constructor, to
// update filter_.
void ConsoleWindow::noteChosen() { selectFilterNote(noteBox->currentIndex(), filter_); }

void ConsoleWindow::qEdited() {
  // QLocale() is the default locale, so the decimal separator follows the user's settings; every
  // line the helper reports goes to this log with autoscroll applied.
  applyQField(qField->text(), filter_, QLocale(), dialogs_, [this](const QString& s) { logLine(s); });
}

void ConsoleWindow::boostEdited() {
  applyBoostField(boostField->text(), filter_, QLocale(), dialogs_, [this](const QString& s) { logLine(s); });
}

void ConsoleWindow::coefficientsClicked() {
  // Computes from filter_ as the note, Q and boost last left it; its lines go to the log like the
  // field edits.
  calcCoefficients(filter_, QLocale(), dialogs_, [this](const QString& s) { logLine(s); });
}

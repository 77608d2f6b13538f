#include "editor/console_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/hex_text.h"
#include "editor/dialogs.h"
#include "editor/filter_generator.h"
#include "editor/log_view.h"
#include "link/pedal_link.h"

namespace {
template <typename T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}
}  // namespace

QStringList ConsoleWindow::noteNames() {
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

ConsoleWindow::ConsoleWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("formPrint"));
  setWindowTitle(QStringLiteral("Debug Console"));
  resize(506, 652);
  move(1075, 0);

  btnClear = named(new QPushButton(QStringLiteral("Clear")), "btnClear");
  btnScrollTop = named(new QPushButton(QStringLiteral("UP")), "btnScrollTop");
  CheckBox1 = named(new QCheckBox(QStringLiteral("scrollDOWN")), "CheckBox1");
  CheckBox1->setChecked(true);
  btnEraseEeprom = named(new QPushButton(QStringLiteral("Erase EEPROM")), "btnEraseEeprom");
  btnReadEEPROM = named(new QPushButton(QStringLiteral("Read E2P")), "btnReadEEPROM");
  edtStartAddress = named(new QLineEdit(QStringLiteral("0")), "edtStartAddress");
  edtEndAddress = named(new QLineEdit(QStringLiteral("16383")), "edtEndAddress");
  edtStartAddress->setAccessibleName(QStringLiteral("EEPROM start address"));
  edtEndAddress->setAccessibleName(QStringLiteral("EEPROM end address"));
  cmbI2Caddr = named(new QComboBox, "cmbI2Caddr");
  cmbI2Caddr->addItems({QStringLiteral("50"), QStringLiteral("51")});
  cmbI2Caddr->setCurrentIndex(-1);
  cmbI2Caddr->setAccessibleName(QStringLiteral("EEPROM I2C address"));
  edtAddress = named(new QLineEdit(QStringLiteral("addr")), "edtAddress");
  edtData = named(new QLineEdit(QStringLiteral("data")), "edtData");
  edtAddress->setAccessibleName(QStringLiteral("Raw send address"));
  edtData->setAccessibleName(QStringLiteral("Raw send data"));
  btnSend = named(new QPushButton(QStringLiteral("Send")), "btnSend");
  cmbNotePicker = named(new QComboBox, "cmbNotePicker");
  cmbNotePicker->addItems(noteNames());
  cmbNotePicker->setCurrentIndex(0);
  cmbNotePicker->setAccessibleName(QStringLiteral("Note"));
  edtQ = named(new QLineEdit(QStringLiteral("1.41")), "edtQ");
  edtBoost = named(new QLineEdit(QStringLiteral("0")), "edtBoost");
  edtQ->setAccessibleName(QStringLiteral("Q"));
  edtBoost->setAccessibleName(QStringLiteral("Boost"));
  btnGetNoteFrequency = named(new QPushButton(QStringLiteral("Calc Coeff.")), "btnGetNoteFrequency");
  Memo1 = named(new LogView, "Memo1");

  for (QLineEdit* field : {edtStartAddress, edtEndAddress, edtQ, edtBoost}) field->setMaximumWidth(56);
  for (QLineEdit* field : {edtAddress, edtData}) field->setMaximumWidth(80);

  auto* row1 = new QHBoxLayout;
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
  layout->addWidget(Memo1, 1);

  connect(btnClear, &QPushButton::clicked, this, &ConsoleWindow::btnClearClick);
  connect(btnScrollTop, &QPushButton::clicked, this, &ConsoleWindow::btnScrollTopClick);
  connect(CheckBox1, &QCheckBox::toggled, this, &ConsoleWindow::checkBox1Change);
  connect(btnEraseEeprom, &QPushButton::clicked, this, &ConsoleWindow::btnEraseEepromClick);
  connect(btnReadEEPROM, &QPushButton::clicked, this, &ConsoleWindow::btnReadEEPROMClick);
  connect(btnSend, &QPushButton::clicked, this, &ConsoleWindow::btnSendClick);
  connect(cmbNotePicker, &QComboBox::currentIndexChanged, this, &ConsoleWindow::cmbNotePickerChange);
  connect(edtQ, &QLineEdit::editingFinished, this, &ConsoleWindow::edtQChange);
  connect(edtBoost, &QLineEdit::editingFinished, this, &ConsoleWindow::edtBoostChange);
  connect(btnGetNoteFrequency, &QPushButton::clicked, this, &ConsoleWindow::btnGetNoteFrequencyClick);
}

void ConsoleWindow::debugLog(const QString& text) {
  Memo1->appendLine(text);
  if (autoScroll_) Memo1->scrollToEnd();
}

void ConsoleWindow::appendLogLine(const QString& text) { Memo1->appendLine(text); }

void ConsoleWindow::btnClearClick() { Memo1->clear(); }

void ConsoleWindow::btnScrollTopClick() { Memo1->scrollToTop(); }

void ConsoleWindow::checkBox1Change() { autoScroll_ = CheckBox1->isChecked(); }

void ConsoleWindow::closeEvent(QCloseEvent* event) {
  hide();  // closing only hides the console; the log survives
  event->ignore();
}

void ConsoleWindow::setPedal(marrowen::PedalLink* link, Dialogs* dialogs) {
  link_ = link;
  dialogs_ = dialogs;
}

namespace {
constexpr int kEepromLastAddress = 16383;

bool IsHexText(const QString& text, int digits) {
  if (text.size() != digits) return false;
  for (QChar c : text)
    if (c.unicode() > 0x7F || marrowen::hexDigitValue(c.toLatin1()) < 0) return false;
  return true;
}

// The first n bytes of text into txBuffer, transmit queue purged, then written.
void WriteCommand(marrowen::Transport& t, const std::string& text, std::size_t n) {
  marrowen::hexPairsToBytes(text, t.txBuffer.data(), n);
  t.purgeTransmit();
  t.writeDevice(static_cast<std::uint32_t>(n));
}
}  // namespace

bool ConsoleWindow::eepromRange(std::uint16_t& start, std::uint16_t& end) {
  int values[2] = {};
  QLineEdit* fields[2] = {edtStartAddress, edtEndAddress};
  for (int i = 0; i < 2; ++i) {
    bool ok = false;
    values[i] = fields[i]->text().toInt(&ok, 10);
    if (!ok) {
      if (dialogs_) dialogs_->message(QStringLiteral("'%1' is not a valid integer value").arg(fields[i]->text()));
      return false;
    }
  }
  if (values[0] < 0 || values[1] > kEepromLastAddress || values[1] < values[0]) {
    if (dialogs_)
      dialogs_->message(QStringLiteral("The EEPROM addresses run from 0 to %1 and the end address must not be "
                                       "below the start address.")
                            .arg(kEepromLastAddress));
    return false;
  }
  start = static_cast<std::uint16_t>(values[0]);
  end = static_cast<std::uint16_t>(values[1]);
  return true;
}

void ConsoleWindow::btnEraseEepromClick() {
  std::uint16_t start = 0, end = 0;
  if (!link_ || !eepromRange(start, end)) return;
  marrowen::PedalLink::Exchange exchange(*link_);
  if (!exchange) {
    debugLog(QStringLiteral("busy: the pedal is answering another command; the EEPROM was not erased"));
    return;
  }
  link_->eepromStartAddress = start;
  const std::string text = "0B" + marrowen::hexField(start, 4) + marrowen::hexField(end, 4);
  const std::size_t n = text.size() / 2;
  debugLog(QString::number(n));
  debugLog(QString::fromStdString(text));
  marrowen::Transport& t = link_->transport();
  WriteCommand(t, text, n);
  t.host().sleepMs(100);  // no reply; the pedal needs the time to erase
}

void ConsoleWindow::btnReadEEPROMClick() {
  std::uint16_t start = 0, end = 0;
  if (!link_ || !eepromRange(start, end)) return;
  marrowen::PedalLink::Exchange exchange(*link_);
  if (!exchange) {
    debugLog(QStringLiteral("busy: the pedal is answering another command; the EEPROM was not read"));
    return;
  }
  const QString i2c = cmbI2Caddr->currentIndex() >= 0 ? cmbI2Caddr->currentText() : QStringLiteral("50");
  link_->eepromStartAddress = start;
  const std::string text =
      "0C" + i2c.toStdString() + marrowen::hexField(start, 4) + marrowen::hexField(end, 4);
  const std::size_t n = text.size() / 2;
  debugLog(QString::number(n));
  debugLog(QString::fromStdString(text));
  marrowen::Transport& t = link_->transport();
  link_->eepromReadActive = true;
  WriteCommand(t, text, n);
  t.host().sleepMs(200);
  // The pedal reads the range before it answers; a long range needs a longer limit.
  const int limit = link_->applicationReplyLimitMs;
  link_->applicationReplyLimitMs = limit + (end - start + 1) / 2;
  link_->readDspReply();
  link_->applicationReplyLimitMs = limit;
  link_->eepromReadActive = false;
}

void ConsoleWindow::btnSendClick() {
  if (!link_) return;
  if (!IsHexText(edtAddress->text(), 4) || !IsHexText(edtData->text(), 8)) {
    if (dialogs_)
      dialogs_->message(QStringLiteral("Send needs an address of 4 and data of 8 hexadecimal digits, "
                                       "for example 0012 and 00400000."));
    return;
  }
  marrowen::PedalLink::Exchange exchange(*link_);
  if (!exchange) {
    debugLog(QStringLiteral("busy: the pedal is answering another command; nothing was sent"));
    return;
  }
  const QString text = QStringLiteral("01") + edtAddress->text() + edtData->text();
  debugLog(text);
  link_->sendHexCommand(text.toStdString(), 7);
}

void ConsoleWindow::cmbNotePickerChange() { selectFilterNote(cmbNotePicker->currentIndex(), filter_); }

void ConsoleWindow::edtQChange() {
  if (dialogs_) applyQField(edtQ->text(), filter_, QLocale(), *dialogs_, [this](const QString& s) { logLine(s); });
}

void ConsoleWindow::edtBoostChange() {
  if (dialogs_)
    applyBoostField(edtBoost->text(), filter_, QLocale(), *dialogs_, [this](const QString& s) { logLine(s); });
}

void ConsoleWindow::btnGetNoteFrequencyClick() {
  if (dialogs_) calcCoefficients(filter_, QLocale(), *dialogs_, [this](const QString& s) { logLine(s); });
}

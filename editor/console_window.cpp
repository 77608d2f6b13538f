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
#include "link/pedal_session.h"

namespace {
template <typename T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}
}  // namespace

ConsoleWindow::ConsoleWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("formPrint"));
  setWindowTitle(QStringLiteral("Debug Console"));
  resize(kDesignWidth, kDesignHeight);
  move(1075, 0);

  btnClear = named(new QPushButton(QStringLiteral("Clear")), "btnClear");
  btnScrollTop = named(new QPushButton(QStringLiteral("UP")), "btnScrollTop");
  CheckBox1 = named(new QCheckBox(QStringLiteral("scrollDOWN")), "CheckBox1");
  CheckBox1->setChecked(true);
  btnEraseEeprom = named(new QPushButton(QStringLiteral("Erase EEPROM")), "btnEraseEeprom");
  btnReadEEPROM = named(new QPushButton(QStringLiteral("Read E2P")), "btnReadEEPROM");
  edtStartAddress = named(new SizedLineEdit(QStringLiteral("0"), QStringLiteral("00000")), "edtStartAddress");
  edtEndAddress = named(new SizedLineEdit(QStringLiteral("16383"), QStringLiteral("00000")), "edtEndAddress");
  edtStartAddress->setAccessibleName(QStringLiteral("EEPROM start address"));
  edtEndAddress->setAccessibleName(QStringLiteral("EEPROM end address"));
  cmbI2Caddr = named(new QComboBox, "cmbI2Caddr");
  cmbI2Caddr->addItems({QStringLiteral("50"), QStringLiteral("51")});
  cmbI2Caddr->setCurrentIndex(-1);
  cmbI2Caddr->setAccessibleName(QStringLiteral("EEPROM I2C address"));
  edtAddress = named(new SizedLineEdit(QStringLiteral("addr"), QStringLiteral("DDDD")), "edtAddress");
  edtData = named(new SizedLineEdit(QStringLiteral("data"), QStringLiteral("DDDDDDDD")), "edtData");
  edtAddress->setAccessibleName(QStringLiteral("Raw send address"));
  edtData->setAccessibleName(QStringLiteral("Raw send data"));
  btnSend = named(new QPushButton(QStringLiteral("Send")), "btnSend");
  cmbNotePicker = named(new QComboBox, "cmbNotePicker");
  for (std::string_view note : marrowen::kFilterNoteNames)
    cmbNotePicker->addItem(QString::fromLatin1(note.data(), static_cast<qsizetype>(note.size())));
  cmbNotePicker->setCurrentIndex(0);
  cmbNotePicker->setAccessibleName(QStringLiteral("Note"));
  edtQ = named(new SizedLineEdit(QStringLiteral("1.41"), QStringLiteral("00.00")), "edtQ");
  edtBoost = named(new SizedLineEdit(QStringLiteral("0"), QStringLiteral("-00.0")), "edtBoost");
  edtQ->setAccessibleName(QStringLiteral("Q"));
  edtBoost->setAccessibleName(QStringLiteral("Boost"));
  btnGetNoteFrequency = named(new QPushButton(QStringLiteral("Calc Coeff.")), "btnGetNoteFrequency");
  Memo1 = named(new LogView, "Memo1");

  // Every field has a visible caption beside it (the fields keep their own texts).
  auto caption = [](const char* text, QWidget* buddy) {
    auto* l = new QLabel(QString::fromLatin1(text));
    l->setBuddy(buddy);
    return l;
  };
  auto* row1 = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{
           btnClear, btnScrollTop, CheckBox1, btnEraseEeprom, btnReadEEPROM, caption("From", edtStartAddress),
           edtStartAddress, caption("to", edtEndAddress), edtEndAddress, caption("I2C", cmbI2Caddr), cmbI2Caddr})
    row1->addWidget(w);
  row1->addStretch();
  auto* row2 = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{caption("Address", edtAddress), edtAddress,
                                                    caption("Data", edtData), edtData, btnSend,
                                                    caption("Note", cmbNotePicker), cmbNotePicker,
                                                    caption("Q", edtQ), edtQ, caption("Boost", edtBoost), edtBoost,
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

void ConsoleWindow::setPedal(marrowen::PedalSession* session, Dialogs* dialogs,
                             std::function<void(const marrowen::CommandResult&)> report) {
  session_ = session;
  dialogs_ = dialogs;
  report_ = std::move(report);
}

namespace {
QString Text(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

bool ConsoleWindow::eepromRange(std::uint16_t& start, std::uint16_t& end) {
  const marrowen::EepromRange range =
      marrowen::eepromRangeOf(edtStartAddress->text().toStdString(), edtEndAddress->text().toStdString());
  if (!range.range) {
    if (dialogs_) dialogs_->message(Text(range.refusal));
    return false;
  }
  std::tie(start, end) = *range.range;
  return true;
}

void ConsoleWindow::btnEraseEepromClick() {
  std::uint16_t start = 0, end = 0;
  if (!session_ || !dialogs_ || !eepromRange(start, end)) return;
  // An erase cannot be undone: it runs only on a Yes that names the range.
  if (!dialogs_->confirm(QStringLiteral("Erase the pedal's EEPROM from address %1 to %2? "
                                        "What it holds there is lost.")
                             .arg(start)
                             .arg(end)))
    return;
  report_(session_->eraseEeprom(start, end));
}

void ConsoleWindow::btnReadEEPROMClick() {
  std::uint16_t start = 0, end = 0;
  if (!session_ || !eepromRange(start, end)) return;
  const QString i2c = cmbI2Caddr->currentIndex() >= 0 ? cmbI2Caddr->currentText() : QStringLiteral("50");
  report_(session_->readEeprom(i2c.toStdString(), start, end));
}

void ConsoleWindow::btnSendClick() {
  if (!session_) return;
  report_(session_->rawSend(edtAddress->text().toStdString(), edtData->text().toStdString()));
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

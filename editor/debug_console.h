#pragma once
// The debug console: the running log of everything the editor does on the link, with
// its log controls, the EEPROM tools, the raw send and the filter coefficient tools.
#include <QWidget>

class LogView;
class QPushButton;
class QCheckBox;
class QLineEdit;
class QComboBox;

class TformPrint : public QWidget {
  Q_OBJECT
 public:
  explicit TformPrint(QWidget* parent = nullptr);

  // One new line at the end; follows the end while scrollDOWN is ticked.
  void DebugLog(const QString& text);
  // One new line without scrolling.
  void AppendLogLine(const QString& text);

  bool AutoScroll() const { return autoScroll_; }
  LogView* log() const { return Memo1; }

  // The 48 note names from "A1" to "G#5" in rising semitone order.
  static QStringList NoteNames();

 public slots:
  void btnClearClick();
  void btnScrollTopClick();
  void CheckBox1Change();
  void btnEraseEepromClick();
  void btnReadEEPROMClick();
  void btnSendClick();
  void cmbNotePickerChange();
  void edtQChange();
  void edtBoostChange();
  void btnGetNoteFrequencyClick();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  bool autoScroll_ = true;

 public:
  QPushButton* btnClear;
  QPushButton* btnScrollTop;
  QCheckBox* CheckBox1;
  QPushButton* btnEraseEeprom;
  QPushButton* btnReadEEPROM;
  QLineEdit* edtStartAddress;
  QLineEdit* edtEndAddress;
  QComboBox* cmbI2Caddr;
  QLineEdit* edtAddress;
  QLineEdit* edtData;
  QPushButton* btnSend;
  QComboBox* cmbNotePicker;
  QLineEdit* edtQ;
  QLineEdit* edtBoost;
  QPushButton* btnGetNoteFrequency;
  LogView* Memo1;
};

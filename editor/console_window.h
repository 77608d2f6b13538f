#pragma once
// The debug console: the running log of everything the editor does on the link, with
// its log controls, the EEPROM tools, the raw send and the filter coefficient tools.
#include <QWidget>
#include <functional>

#include "core/filter_coefficients.h"

class LogView;
class QPushButton;
class QCheckBox;
class QLineEdit;
class QComboBox;
class Dialogs;

namespace marrowen {
class PedalSession;
struct CommandResult;
}

class ConsoleWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 506;
  static constexpr int kDesignHeight = 652;

  explicit ConsoleWindow(QWidget* parent = nullptr);

  // The pedal session and dialogs of the editor, set once after creation; the EEPROM
  // tools and the raw send do nothing without them.
  // `report` shows a command's outcome as the main window does.
  void setPedal(marrowen::PedalSession* session, Dialogs* dialogs,
                std::function<void(const marrowen::CommandResult&)> report);

  // The settings the coefficient generator works with: Q 11, boost -6 and A1 until a
  // field or the note is changed.
  const marrowen::FilterGeneratorSettings& filterSettings() const { return filter_; }

  // One new line at the end; follows the end while scrollDOWN is ticked.
  void debugLog(const QString& text);
  // One new line without scrolling.
  void appendLogLine(const QString& text);

  bool autoScroll() const { return autoScroll_; }
  LogView* log() const { return Memo1; }


 public slots:
  void btnClearClick();
  void btnScrollTopClick();
  void checkBox1Change();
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
  // The integers in the address fields, refused with a message when they are not
  // integers or not a range within the EEPROM.
  bool eepromRange(std::uint16_t& start, std::uint16_t& end);
  void logLine(const QString& text) { debugLog(text); }


  bool autoScroll_ = true;
  marrowen::PedalSession* session_ = nullptr;
  std::function<void(const marrowen::CommandResult&)> report_;
  Dialogs* dialogs_ = nullptr;
  marrowen::FilterGeneratorSettings filter_;

 private:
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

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
class EditorController;

class ConsoleWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDesignWidth = 506;
  static constexpr int kDesignHeight = 652;

  ConsoleWindow(EditorController& controller, Dialogs& dialogs);

  // The settings the coefficient generator works with: Q 11, boost -6 and A1 until a
  // field or the note is changed.
  const marrowen::FilterGeneratorSettings& filterSettings() const { return filter_; }

  // One new line at the end; follows the end while scrollDOWN is ticked.
  void debugLog(const QString& text);
  // One new line without scrolling.
  void appendLogLine(const QString& text);

  bool autoScroll() const { return autoScroll_; }
  LogView* log() const { return logView; }


 private slots:
  void clearClicked();
  void scrollTopClicked();
  void autoScrollToggled();
  void eraseEepromClicked();
  void readEepromClicked();
  void sendClicked();
  void noteChosen();
  void qEdited();
  void boostEdited();
  void coefficientsClicked();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The integers in the address fields, refused with a message when they are not
  // integers or not a range within the EEPROM.
  bool eepromRange(std::uint16_t& start, std::uint16_t& end);
  void logLine(const QString& text) { debugLog(text); }


  bool autoScroll_ = true;
  EditorController& controller_;
  Dialogs& dialogs_;
  marrowen::FilterGeneratorSettings filter_;

 private:
  QPushButton* clearButton;
  QPushButton* scrollTopButton;
  QCheckBox* autoScrollBox;
  QPushButton* eraseEepromButton;
  QPushButton* readEepromButton;
  QLineEdit* startAddressField;
  QLineEdit* endAddressField;
  QComboBox* i2cAddressBox;
  QLineEdit* rawAddressField;
  QLineEdit* rawDataField;
  QPushButton* sendButton;
  QComboBox* noteBox;
  QLineEdit* qField;
  QLineEdit* boostField;
  QPushButton* coefficientsButton;
  LogView* logView;
};

#pragma once
// The per-user folders below Documents and the two small settings files in them.
#include <QString>

#include "files/whole_file_writer.h"

class Dialogs;

// Decodes a settings file: a byte-order mark is honoured; without one the bytes are
// UTF-8, or the 8-bit code page when they are not valid UTF-8.
QString decodeSettingsText(const QByteArray& bytes);

class UserSettings {
 public:
  // documents: the user's Documents folder; empty means the one the system reports.
  explicit UserSettings(const QString& documents = QString());

  const QString& documentsFolder() const { return documents_; }
  const QString& makerFolder() const { return makerFolder_; }        // Documents/TARVO
  const QString& settingsFolder() const { return settingsFolder_; }  // MakerFolder/Marrowen MK3
  QString styleFile() const;                // MakerFolder/style.txt
  QString showMessageFile() const;          // SettingsFolder/ShowMessageVersionAtStartup.txt
  QString firmwareCheckFile() const;        // SettingsFolder/CheckFirmwareBeforeRestart.txt

  // Start-up: creates both folders when missing, then reads the start-up message
  // setting, creating its file with "YES" when missing. Failures keep the default.
  void startUp();

  // Read once at start-up; true unless the file holds exactly "NO".
  bool showUpdateMessage = true;

  // The look to apply at start: the number in "style.txt", 0 when the file is missing
  // or does not hold a decimal integer.
  int startupLook() const;

  // Menu choices: write the file; on failure show a message and return false.
  bool saveLook(int look, Dialogs& dialogs);
  bool saveShowUpdateMessage(bool show, Dialogs& dialogs);

  // Whether the firmware window reads the written firmware back before Go: true unless
  // the file holds exactly "NO" (a missing or damaged file keeps the check on).
  bool checkFirmwareBeforeRestart() const;
  // Writes "YES" or "NO"; on failure shows a message and returns false.
  bool saveCheckFirmwareBeforeRestart(bool check, Dialogs& dialogs);

  // Writes "YES" or "NO", whole or not at all.
  WriteOutcome writeShowMessageFile(bool show);

 private:
  QString documents_;
  QString makerFolder_;
  QString settingsFolder_;
};

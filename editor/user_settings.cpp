/*
 * Finds the per-user folders under Documents and reads and writes the small settings files in
 * them. Reads go through a size-capped regular-file read and decodeSettingsText, and any read that
 * fails falls back to a default. Writes go through writeWholeFile. The save methods turn a failed
 * outcome into a message and a false result. showUpdateMessage reflects the file only after
 * startUp has run.
 */
#include "editor/user_settings.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <optional>

#include "core/preset_file.h"
#include "editor/dialogs.h"
#include "files/preset_folder.h"
#include "files/read_regular_file.h"
#include "files/whole_file_writer.h"

namespace {

QString DefaultDocuments() { return documentsFolder(); }

QString FromStd(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A settings file that is not a small regular file reads as invalid: the default stays.
std::optional<QString> ReadText(const QString& path) {
  const std::optional<QByteArray> bytes = readRegularFile(path, kSettingsFileCap);
  if (!bytes) return std::nullopt;
  return decodeSettingsText(*bytes);
}

}  // namespace

QString decodeSettingsText(const QByteArray& bytes) {
  // Only a recognised byte-order mark picks the encoding here.
  if (auto bom = QStringConverter::encodingForData(bytes)) {
    QStringDecoder decoder(*bom);
    return decoder(bytes);
  }
  QStringDecoder utf8(QStringConverter::Utf8);
  QString text = utf8(bytes);
  // Invalid UTF-8 falls back to the system code page on Windows and to Latin-1 elsewhere; Latin-1
  // maps each byte to one character.
  if (!utf8.hasError()) return text;
#ifdef Q_OS_WIN
  QStringDecoder eightBit(QStringConverter::System);
#else
  QStringDecoder eightBit(QStringConverter::Latin1);
#endif
  return eightBit(bytes);
}

// An empty argument uses the folder that documentsFolder() returns; the maker and settings folders
// are fixed names joined below it.
UserSettings::UserSettings(const QString& documents)
    : documents_(documents.isEmpty() ? DefaultDocuments() : documents),
      makerFolder_(QDir(documents_).filePath(FromStd(marrowen::kMakerFolderName))),
      settingsFolder_(QDir(makerFolder_).filePath(FromStd(marrowen::kProductFolderName))) {}

QString UserSettings::styleFile() const { return QDir(makerFolder_).filePath("style.txt"); }

QString UserSettings::showMessageFile() const {
  return QDir(settingsFolder_).filePath("ShowMessageVersionAtStartup.txt");
}

QString UserSettings::firmwareCheckFile() const {
  return QDir(settingsFolder_).filePath("CheckFirmwareBeforeRestart.txt");
}

void UserSettings::startUp() {
  QDir().mkpath(makerFolder_);
  QDir().mkpath(settingsFolder_);
  // A missing file is created holding YES, and showUpdateMessage keeps its default of true; a
  // failed write changes nothing.
  if (!QFile::exists(showMessageFile())) {
    writeShowMessageFile(true);  // when it cannot be created the default stays
    return;
  }
  const std::optional<QString> text = ReadText(showMessageFile());
  if (!text) return;
  // Anything other than exactly YES or NO, such as "yes" or "NO" followed by a newline, leaves the
  // current value.
  if (*text == QLatin1String("YES")) showUpdateMessage = true;
  else if (*text == QLatin1String("NO")) showUpdateMessage = false;
}

int UserSettings::startupLook() const {
  const std::optional<QString> text = ReadText(styleFile());
  if (!text) return 0;
  bool ok = false;
  // Surrounding whitespace is trimmed, so " 2\n" gives 2, while "2a" or an empty file gives 0.
  const int look = text->trimmed().toInt(&ok, 10);
  return ok ? look : 0;
}

WriteOutcome UserSettings::writeShowMessageFile(bool show) {
  return writeWholeFile(showMessageFile(), show ? "YES" : "NO");
}

bool UserSettings::saveLook(int look, Dialogs& dialogs) {
  const WriteOutcome written = writeWholeFile(styleFile(), QByteArray::number(look));
  if (written) return true;
  dialogs.message(saveFailureText(QString("the look to \"%1\"").arg(QDir::toNativeSeparators(styleFile())), written));
  return false;
}

bool UserSettings::saveShowUpdateMessage(bool show, Dialogs& dialogs) {
  const WriteOutcome written = writeShowMessageFile(show);
  if (written) return true;
  dialogs.message(saveFailureText(
      QString("the setting to \"%1\"").arg(QDir::toNativeSeparators(showMessageFile())), written));
  return false;
}

bool UserSettings::checkFirmwareBeforeRestart() const {
  const std::optional<QString> text = ReadText(firmwareCheckFile());
  return !(text && *text == QLatin1String("NO"));
}

bool UserSettings::saveCheckFirmwareBeforeRestart(bool check, Dialogs& dialogs) {
  // Unlike the other saves, this one creates the settings folder again first, so a folder deleted
  // since startUp does not by itself make the write fail.
  QDir().mkpath(settingsFolder_);
  const WriteOutcome written = writeWholeFile(firmwareCheckFile(), check ? "YES" : "NO");
  if (written) return true;
  dialogs.message(saveFailureText(QString("the firmware check setting to \"%1\"")
                                      .arg(QDir::toNativeSeparators(firmwareCheckFile())),
                                  written) +
                  QStringLiteral(" The choice holds until the editor closes."));
  return false;
}

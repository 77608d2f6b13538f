/*
 * Checks UserSettings against real files in a throwaway home: where its folders and files lie,
 * what startUp creates and reads, how the message, style and firmware-check files are decoded, and
 * what the save calls write or report. Each case builds a fresh TemporaryHome and then a
 * UserSettings, so no file from one case is seen by the next. Failed saves are checked through
 * RecordingDialogs, whose messages list holds what would have been shown.
 */
#include "editor/user_settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "files/read_regular_file.h"

#include "file_bytes.h"
#include "recording_dialogs.h"

// The Documents folder is compared as QDir values, so two spellings of the same folder still
// match; every other path is then checked as a string built on it.
TEST(UserSettings, FoldersFollowTheDocumentsFolder) {
  TemporaryHome home;
  UserSettings settings;
  EXPECT_EQ(QDir(settings.documentsFolder()),
            QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)));
  EXPECT_TRUE(settings.documentsFolder().startsWith(home.path()));
  EXPECT_EQ(settings.makerFolder(), settings.documentsFolder() + "/TARVO");
  EXPECT_EQ(settings.settingsFolder(), settings.documentsFolder() + "/TARVO/Marrowen MK3");
  EXPECT_EQ(settings.styleFile(), settings.makerFolder() + "/style.txt");
  EXPECT_EQ(settings.showMessageFile(), settings.settingsFolder() + "/ShowMessageVersionAtStartup.txt");
}

// With nothing on disk, a first start writes "YES" and shows the message, while the style file
// stays absent and the look falls back to 0.
TEST(UserSettings, FirstStartCreatesFoldersAndTheYesFileButNoStyle) {
  TemporaryHome home;
  UserSettings settings;
  settings.startUp();
  EXPECT_TRUE(QDir(settings.makerFolder()).exists());
  EXPECT_TRUE(QDir(settings.settingsFolder()).exists());
  EXPECT_EQ(readBytes(settings.showMessageFile()), "YES");
  EXPECT_TRUE(settings.showUpdateMessage);
  EXPECT_FALSE(QFile::exists(settings.styleFile()));
  EXPECT_EQ(settings.startupLook(), 0);
}

// Only the exact text NO, optionally behind a byte-order mark, turns the message off; a trailing
// line end, lower case, a leading blank or an empty file leaves it on. The UTF-16 cases hold N and
// O with a zero byte beside each, so the text must be decoded after the mark, not compared byte by
// byte.
TEST(UserSettings, OnlyExactYesOrNoCount) {
  struct Case { const char* name; QByteArray bytes; bool show; } cases[] = {
      {"YES", "YES", true},
      {"NO", "NO", false},
      {"NO with CR LF", "NO\r\n", true},
      {"NO with LF", "NO\n", true},
      {"lower case", "no", true},
      {"leading blank", " NO", true},
      {"empty", "", true},
      {"UTF-8 mark", "\xEF\xBB\xBFNO", false},
      {"UTF-16 LE mark", QByteArray("\xFF\xFEN\0O\0", 6), false},
      {"UTF-16 BE mark", QByteArray("\xFE\xFF\0N\0O", 6), false},
  };
  for (const auto& c : cases) {
    TemporaryHome home;
    UserSettings settings;
    writeBytes(settings.showMessageFile(), c.bytes);
    settings.startUp();
    EXPECT_EQ(settings.showUpdateMessage, c.show) << c.name;
    // The file must stay byte for byte as written, even when its text is not understood.
    EXPECT_EQ(readBytes(settings.showMessageFile()), c.bytes) << c.name << ": reading rewrote it";
  }
}

// A FIFO, an oversized file, a folder or a link to a device at the settings paths is not read, so
// both defaults hold.
TEST(UserSettings, SettingsThatAreNotSmallRegularFilesKeepTheDefaults) {
  enum class Kind { Fifo, Huge, Folder, LinkToDevice };
  struct Case { const char* name; Kind kind; } cases[] = {
      {"FIFO", Kind::Fifo},
      {"larger than a setting can be", Kind::Huge},
      {"folder", Kind::Folder},
      {"link to a device", Kind::LinkToDevice},
  };
  const auto make = [](Kind kind, const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    switch (kind) {
      case Kind::Fifo: ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); break;
      // The file starts with NO but is larger than kSettingsFileCap by two bytes, so it reads as
      // NO only if its size is ignored.
      case Kind::Huge: writeBytes(path, "NO" + QByteArray(kSettingsFileCap, ' ')); break;
      case Kind::Folder: ASSERT_TRUE(QDir().mkpath(path)); break;
      case Kind::LinkToDevice: ASSERT_TRUE(QFile::link("/dev/zero", path)); break;
    }
  };
  for (const auto& c : cases) {
    TemporaryHome home;
    UserSettings settings;
    make(c.kind, settings.showMessageFile());
    make(c.kind, settings.styleFile());
    settings.startUp();  // returns: nothing blocks on a FIFO or reads a device
    EXPECT_TRUE(settings.showUpdateMessage) << c.name;
    EXPECT_EQ(settings.startupLook(), 0) << c.name;
    // Reading left them as they were.
    if (c.kind == Kind::Huge) EXPECT_EQ(readBytes(settings.showMessageFile()).size(), 2 + kSettingsFileCap);
    else EXPECT_FALSE(QFileInfo(settings.showMessageFile()).isFile()) << c.name;
    // The huge file is a regular file, so the refusal checks below apply to the other three kinds
    // only.
    if (c.kind == Kind::Huge) continue;
    // A choice is not written into them, nor are they replaced.
    RecordingDialogs dialogs;
    // saveLook must refuse and report rather than write into or replace the path; the checks after
    // it show the path still exists and is still not a regular file, with isSymLink accepting the
    // device link.
    EXPECT_FALSE(settings.saveLook(2, dialogs)) << c.name;
    EXPECT_EQ(dialogs.messages, QStringList{"Could not save the look to \"" + settings.styleFile() +
                                            "\": it is not a regular file. Nothing was written."})
        << c.name;
    EXPECT_FALSE(QFileInfo(settings.styleFile()).isFile()) << c.name;
    EXPECT_TRUE(QFileInfo(settings.styleFile()).exists() || QFileInfo(settings.styleFile()).isSymLink()) << c.name;
  }
}

// Saving only rewrites the file; showUpdateMessage keeps the value startUp read.
TEST(UserSettings, MenuChoiceWritesTheFileButNotTheRunningSetting) {
  TemporaryHome home;
  RecordingDialogs dialogs;
  UserSettings settings;
  settings.startUp();
  EXPECT_TRUE(settings.saveShowUpdateMessage(false, dialogs));
  EXPECT_EQ(readBytes(settings.showMessageFile()), "NO");
  EXPECT_TRUE(settings.showUpdateMessage);
  EXPECT_TRUE(settings.saveShowUpdateMessage(true, dialogs));
  EXPECT_EQ(readBytes(settings.showMessageFile()), "YES");
  EXPECT_TRUE(dialogs.messages.isEmpty());

  // A file deleted while running is written again rather than losing the choice.
  QFile::remove(settings.showMessageFile());
  // The save succeeds with the file gone, so it does not depend on an existing file.
  EXPECT_TRUE(settings.saveShowUpdateMessage(false, dialogs));
  EXPECT_EQ(readBytes(settings.showMessageFile()), "NO");
}

// A number is taken only when the whole text, after an optional mark and with a trailing line end
// allowed, is plain decimal; other text, a hex form or a value too large gives 0. A number with no
// look of its own, such as 9, is returned unchanged.
TEST(UserSettings, StyleFileGivesTheStartupLook) {
  struct Case { const char* name; QByteArray bytes; int look; } cases[] = {
      {"seven", "7", 7},
      {"nine (no such look)", "9", 9},
      {"zero", "0", 0},
      {"not a number", "abc", 0},
      {"empty", "", 0},
      {"number then text", "3x", 0},
      {"hex form", "0x3", 0},
      {"line end after the number", "5\r\n", 5},
      {"UTF-8 mark", "\xEF\xBB\xBF" "4", 4},
      {"UTF-16 LE mark", QByteArray("\xFF\xFE" "6\0", 4), 6},
      {"too big", "99999999999999999999", 0},
  };
  for (const auto& c : cases) {
    TemporaryHome home;
    UserSettings settings;
    writeBytes(settings.styleFile(), c.bytes);
    // No startUp is called, so startupLook reads the file itself.
    EXPECT_EQ(settings.startupLook(), c.look) << c.name;
  }
}

// Each look is written as bare decimal digits with no line end, and startupLook returns the new
// value at once.
TEST(UserSettings, SavedLookIsPlainDecimalDigits) {
  TemporaryHome home;
  RecordingDialogs dialogs;
  UserSettings settings;
  settings.startUp();
  for (int look : {6, 0, 3}) {
    EXPECT_TRUE(settings.saveLook(look, dialogs));
    EXPECT_EQ(readBytes(settings.styleFile()), QByteArray::number(look));
    EXPECT_EQ(settings.startupLook(), look);
  }
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

// A plain file at the maker folder path stops the folders from being made, so startUp keeps the
// defaults and each save fails with a message, in the order of the calls.
TEST(UserSettings, MissingFoldersKeepDefaultsAndReportFailedWrites) {
  TemporaryHome home;
  RecordingDialogs dialogs;
  // A plain file where the maker folder should be: no folder can be made below it.
  const QString documents = home.path() + "/Documents";
  writeBytes(documents + "/TARVO", "in the way");
  // The documents folder is given here instead of taken from the standard location.
  UserSettings settings(documents);
  settings.startUp();
  EXPECT_TRUE(settings.showUpdateMessage);
  EXPECT_EQ(settings.startupLook(), 0);

  EXPECT_FALSE(settings.saveLook(2, dialogs));
  EXPECT_FALSE(settings.saveShowUpdateMessage(false, dialogs));
  EXPECT_EQ(dialogs.messages,
            (QStringList{"Could not save the look to \"" + settings.styleFile() +
                             "\": the folder does not exist. Nothing was written.",
                         "Could not save the setting to \"" + settings.showMessageFile() +
                             "\": the folder does not exist. Nothing was written."}));
  // The blocking file is untouched, so neither startUp nor a save replaced it.
  EXPECT_EQ(readBytes(documents + "/TARVO"), "in the way");
}

// decodeSettingsText follows a UTF-8 or UTF-16 mark, takes unmarked valid UTF-8 as such, and
// otherwise reads each byte through an 8-bit code page; the fourth case gives the same character
// as the UTF-8 pair of the third, followed by the digit.
TEST(UserSettings, DecodingHonoursMarksAndFallsBackToEightBit) {
  struct Case { QByteArray bytes; QString text; } cases[] = {
      {"YES", "YES"},
      {"\xEF\xBB\xBFYES", "YES"},
      {"\xC3\x84", QString::fromUtf8("\xC3\x84")},  // valid UTF-8: one character
      {"\xC4" "7", QString::fromUtf8("\xC3\x84") + "7"},  // not UTF-8: 8-bit code page
      {QByteArray("\xFF\xFEY\0E\0S\0", 8), "YES"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeSettingsText(c.bytes), c.text) << c.bytes.toHex().toStdString();
}

// The firmware check stays on unless the file says exactly "NO"; the file is never
// rewritten by reading it.
TEST(UserSettings, FirmwareCheckIsOnUnlessTheFileSaysNo) {
  // A missing file counts as on and is not created by the check; value_or gives the text readBytes
  // returns for a missing file, so that case compares too.
  struct Case { const char* name; std::optional<QByteArray> bytes; bool check; } cases[] = {
      {"missing", std::nullopt, true},
      {"YES", "YES", true},
      {"NO", "NO", false},
      {"NO with LF", "NO\n", true},
      {"lower case", "no", true},
      {"damaged", QByteArray("\x00\xFFN", 3), true},
      {"UTF-8 mark", "\xEF\xBB\xBFNO", false},
      {"larger than a setting can be", "NO" + QByteArray(kSettingsFileCap, ' '), true},
  };
  for (const auto& c : cases) {
    TemporaryHome home;
    UserSettings settings;
    if (c.bytes) writeBytes(settings.firmwareCheckFile(), *c.bytes);
    EXPECT_EQ(settings.checkFirmwareBeforeRestart(), c.check) << c.name;
    EXPECT_EQ(readBytes(settings.firmwareCheckFile()), c.bytes.value_or("<missing>")) << c.name;
  }
  // The FIFO case runs in a home of its own after the loop.
  TemporaryHome home;
  UserSettings settings;
  EXPECT_EQ(settings.firmwareCheckFile(), settings.settingsFolder() + "/CheckFirmwareBeforeRestart.txt");
  const QString fifo = settings.firmwareCheckFile();
  QDir().mkpath(settings.settingsFolder());
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  EXPECT_TRUE(settings.checkFirmwareBeforeRestart());  // returns: nothing blocks on a FIFO
}

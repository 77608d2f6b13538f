/*
 * Tests savePreset and loadPreset directly, using a temporary Documents folder and
 * RecordingDialogs, which records the folders the file dialogs opened in, sidebar entries and
 * messages, and returns a scripted file. Saving writes buildPresetFileBytes output under
 * TARVO/marrowen_mk3_folder/Preset and adds .txt to the chosen name. Loading changes only the
 * entries whose lines it parses, leaves the values alone on cancel or bad input, and hands the
 * file text to a log callback. Both calls create the preset folder before any dialog opens, and
 * stop with a message when that fails.
 */
#include "editor/preset_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "file_bytes.h"
#include "recording_dialogs.h"

using marrowen::PresetValues;

namespace {

// Fifteen raw values, one for each preset line. Some are shifted levels such as 0x007FE000, others
// are small values such as 0x0C.
const PresetValues kValues = {0x00000000, 0x007FE000, 0x00400000, 0x00000000, 0x00600000,
                              0x0000000C, 0x00000008, 0x003FC000, 0x00000001, 0x0000000B,
                              0x0014E000, 0x00455558, 0x006A8000, 0x00000000, 0x00000001};

// A sentinel array with every entry set to v. Entries that still hold v after a load were not
// touched by it.
PresetValues filledValues(std::uint32_t v) {
  PresetValues values;
  values.fill(v);
  return values;
}

// Each test gets a fresh temporary directory. presetFolder is where Save and Load open, and
// otherFolder is the older folder the tests expect never to be created.
struct PresetIo : ::testing::Test {
  QTemporaryDir dir;
  QString documents = dir.path() + "/Documents";
  QString presetFolder = documents + "/TARVO/marrowen_mk3_folder/Preset";
  QString otherFolder = documents + "/TARVO/Marrowen MK3/Preset";
  RecordingDialogs dialogs;
};

}  // namespace

TEST_F(PresetIo, SaveWritesTheFileInTheSaveFolderAndSaysSo) {
  dialogs.nextFile = presetFolder + "/fat bass";
  EXPECT_TRUE(savePreset(dialogs, documents, kValues));
  // The save dialog opened only in presetFolder.
  EXPECT_EQ(dialogs.fileFolders, QStringList{presetFolder});
  const QString written = presetFolder + "/fat bass.txt";
  const std::string expected = marrowen::buildPresetFileBytes(kValues);
  EXPECT_EQ(readBytes(written), QByteArray(expected.data(), qsizetype(expected.size())));
  EXPECT_EQ(dialogs.messages, QStringList{"File saved successfully: " + QDir::toNativeSeparators(written)});
  EXPECT_FALSE(QDir(otherFolder).exists());
}

TEST_F(PresetIo, SaveReplacesAnExistingFileWithoutAsking) {
  const QString name = presetFolder + "/old.TXT.txt";
  writeBytes(name, QByteArray(500, 'x'));
  dialogs.nextFile = presetFolder + "/old.TXT";
  EXPECT_TRUE(savePreset(dialogs, documents, kValues));
  // The 500-byte file is overwritten rather than appended to, and ends at the size of a fresh
  // kValues file. The name "old.TXT" still gets ".txt" added, so the check for the extension is
  // case-sensitive.
  EXPECT_EQ(readBytes(name).size(), 137);
  EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_F(PresetIo, CancelledSaveWritesNothingAndSaysNothing) {
  // An empty nextFile acts as a cancel. The preset folder already exists, but it holds no files
  // and no message is shown.
  EXPECT_FALSE(savePreset(dialogs, documents, kValues));
  EXPECT_TRUE(QDir(presetFolder).exists());  // made before the dialog opened
  EXPECT_TRUE(QDir(presetFolder).entryList(QDir::Files).isEmpty());
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(PresetIo, FailedSaveReportsTheErrorAndKeepsWhatWasThere) {
  // A directory with the chosen file name makes the target something other than a regular file.
  // The save is refused and the directory is left in place.
  QDir().mkpath(presetFolder + "/taken.txt");  // a folder of the chosen name
  dialogs.nextFile = presetFolder + "/taken.txt";
  EXPECT_FALSE(savePreset(dialogs, documents, kValues));
  EXPECT_EQ(dialogs.messages,
            QStringList{"Could not save the preset: it is not a regular file. Nothing was written."});
  EXPECT_TRUE(QFileInfo(presetFolder + "/taken.txt").isDir());
}

// Save and Load share one folder, so a preset just saved is found where Load opens. The
// folder earlier versions opened is offered in the sidebar once it exists, never made.
TEST_F(PresetIo, SaveThenOpenLandInTheSameFolder) {
  dialogs.nextFile = presetFolder + "/p";
  ASSERT_TRUE(savePreset(dialogs, documents, kValues));

  dialogs.messages.clear();
  dialogs.nextFile = presetFolder + "/p.txt";
  PresetValues values = filledValues(0xDEADBEEF);
  QStringList logged;
  // The log callback checks that the success message was already shown when it runs, so the
  // message comes first.
  EXPECT_TRUE(loadPreset(dialogs, documents, values, [&](const QString& t) {
    logged << t;
    EXPECT_EQ(dialogs.messages.size(), 1) << "the message comes before the log";
  }));
  EXPECT_EQ(values, kValues);
  EXPECT_EQ(dialogs.fileFolders, (QStringList{presetFolder, presetFolder}));
  EXPECT_TRUE(dialogs.lastSidebar.isEmpty());
  EXPECT_FALSE(QDir(otherFolder).exists());
  EXPECT_EQ(dialogs.messages,
            QStringList{"File loaded successfully: " + QDir::toNativeSeparators(presetFolder + "/p.txt")});
  ASSERT_EQ(logged.size(), 1);
  // The logged text is the file's contents with CRLF line ends, starting with kValues[0] and
  // kValues[1].
  EXPECT_TRUE(logged[0].startsWith("00000000\r\n007FE000\r\n"));
  EXPECT_TRUE(logged[0].endsWith("00000001\r\n"));

  // Once otherFolder exists, it is offered in the sidebar, while the dialog itself still opens in
  // presetFolder.
  QDir().mkpath(otherFolder);
  dialogs.nextFile.clear();
  loadPreset(dialogs, documents, values, {});
  EXPECT_EQ(dialogs.fileFolders.last(), presetFolder);
  EXPECT_EQ(dialogs.lastSidebar, QStringList{otherFolder});
}

TEST_F(PresetIo, EditedFilesLoadTheirLinesOnly) {
  writeBytes(otherFolder + "/three.txt", "0000000a\n00000b00\n000C0000\n");
  dialogs.nextFile = otherFolder + "/three.txt";
  PresetValues values = filledValues(0x55);
  // Only three lines are present, so only entries 0 to 2 change and the rest keep 0x55. Hex digits
  // are read in either case.
  EXPECT_TRUE(loadPreset(dialogs, documents, values, {}));
  PresetValues expected = filledValues(0x55);
  expected[0] = 0x0A;
  expected[1] = 0xB00;
  expected[2] = 0xC0000;
  EXPECT_EQ(values, expected);
}

TEST_F(PresetIo, CancelledOrFailedLoadKeepsTheValues) {
  // A cancel and a missing file both return true, leave the values alone, and log one empty
  // string. Only the missing file also shows an error message.
  struct Case { const char* name; QString file; bool message; } cases[] = {
      {"cancelled", QString(), false},
      {"file gone", otherFolder + "/gone.txt", true},
  };
  for (const auto& c : cases) {
    dialogs.messages.clear();
    dialogs.nextFile = c.file;
    PresetValues values = kValues;
    QStringList logged;
    EXPECT_TRUE(loadPreset(dialogs, documents, values, [&](const QString& t) { logged << t; })) << c.name;
    EXPECT_EQ(values, kValues) << c.name;
    EXPECT_EQ(logged, QStringList{QString()}) << c.name;
    if (c.message) {
      ASSERT_EQ(dialogs.messages.size(), 1) << c.name;
      EXPECT_TRUE(dialogs.messages[0].startsWith("Error loading file: ")) << c.name;
    } else {
      EXPECT_TRUE(dialogs.messages.isEmpty()) << c.name;
    }
  }
}

// Each target is refused with the same message and no values changed. The targets are a FIFO, a
// link to /dev/zero, a 128 MiB sparse file that starts with a valid preset, an empty file,
// letters, a nine-digit line, and /proc/self/status.
TEST_F(PresetIo, LoadRefusesWhatIsNotASmallRegularFile) {
  QDir().mkpath(otherFolder);
  ASSERT_EQ(::mkfifo(QFile::encodeName(otherFolder + "/fifo.txt").constData(), 0600), 0);
  {
    QFile huge(otherFolder + "/huge.txt");  // sparse: costs no disk
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.write(marrowen::buildPresetFileBytes(filledValues(0x11)).c_str()) > 0);
    ASSERT_TRUE(huge.resize(qint64(128) << 20));
  }
  ASSERT_TRUE(QFile::link("/dev/zero", otherFolder + "/device.txt"));
  writeBytes(otherFolder + "/empty.txt", "");
  writeBytes(otherFolder + "/letters.txt", "GHIJKLMN\nOPQRSTUV\n");
  writeBytes(otherFolder + "/long_line.txt", "000000010\n");
  for (const QString& file : {otherFolder + "/fifo.txt", otherFolder + "/device.txt", otherFolder + "/huge.txt",
                              otherFolder + "/empty.txt", otherFolder + "/letters.txt", otherFolder + "/long_line.txt",
                              QStringLiteral("/proc/self/status")}) {
    dialogs.messages.clear();
    dialogs.nextFile = file;
    PresetValues values = kValues;
    EXPECT_TRUE(loadPreset(dialogs, documents, values, {})) << file.toStdString();
    EXPECT_EQ(values, kValues) << file.toStdString();
    EXPECT_EQ(dialogs.messages, QStringList{"Error loading file: \"" + QDir::toNativeSeparators(file) +
                                            "\" is not a preset file. Nothing was changed."})
        << file.toStdString();
  }
}

TEST_F(PresetIo, FolderThatCannotBeMadeEndsTheCommandBeforeTheDialog) {
  // A plain file named TARVO makes the preset folder impossible to create. Both commands end
  // before any file dialog, each with its own message, and the load returns false without logging.
  writeBytes(documents + "/TARVO", "a file, not a folder");
  PresetValues values = kValues;
  dialogs.nextFile = "never asked";
  EXPECT_FALSE(savePreset(dialogs, documents, kValues));
  EXPECT_FALSE(loadPreset(dialogs, documents, values, [](const QString&) { ADD_FAILURE() << "logged"; }));
  EXPECT_TRUE(dialogs.fileFolders.isEmpty());
  ASSERT_EQ(dialogs.messages.size(), 2);
  EXPECT_TRUE(dialogs.messages[0].startsWith("Could not create the folder"));
  EXPECT_EQ(values, kValues);
}

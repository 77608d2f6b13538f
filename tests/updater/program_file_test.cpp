#include "webupdate/program_file.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "fakes.h"

using marrowen::FileVersion;
using marrowen::kUnreadableFileVersion;

TEST(ProgramFile, VersionIsReadFromTheProgramFilesWithoutRunningThem) {
  QTemporaryDir dir;
  const QString noRecord = dir.filePath("plain");
  writeFile(noRecord, "\x7f" "ELF but no version record");
  const QString fixture = dir.filePath("fixture");
  writeFile(fixture, versionRecordFile("1.1.0.0"));
  struct Case {
    QString path;
    FileVersion version;
  };
  const Case cases[] = {
      {MARROWEN_UPDATER_PROGRAM, FileVersion{1, 0, 0, 0}},
      {MARROWEN_EDITOR_PROGRAM, FileVersion{1, 5, 0, 0}},
      {MARROWEN_RECORDING_PROGRAM, FileVersion{1, 1, 0, 0}},
      // This test program holds the reader and its marker, but no record.
      {QCoreApplication::applicationFilePath(), kUnreadableFileVersion},
      {fixture, FileVersion{1, 1, 0, 0}},
      {noRecord, kUnreadableFileVersion},
      {dir.filePath("missing"), kUnreadableFileVersion},
      {dir.path(), kUnreadableFileVersion},
  };
  for (const Case& c : cases) EXPECT_EQ(readFileVersion(c.path), c.version) << c.path.toStdString();
}

TEST(ProgramFile, ReplaceTakesTheOldNameInOneStepOrLeavesItAlone) {
  QTemporaryDir dir;
  const QString from = dir.filePath("new"), to = dir.filePath("old");
  writeFile(to, "old program");
  writeFile(from, "new program");
  EXPECT_EQ(replaceFile(from, to), QString());
  EXPECT_EQ(fileBytes(to), "new program");
  EXPECT_FALSE(QFile::exists(from));

  // Nothing to put in place: the old file stays as it was.
  EXPECT_FALSE(replaceFile(dir.filePath("absent"), to).isEmpty());
  EXPECT_EQ(fileBytes(to), "new program");
}

/*
 * Tests readFileVersion, which finds a version record in a program file's bytes without running
 * it, and StagedFile, which writes a replacement under a hidden name in the target's folder and
 * renames it over the target. The fixture files come from the fakes.h helpers, and each test works
 * in its own temporary folder.
 */
#include "webupdate/program_file.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "fakes.h"
#include "webupdate/staged_file.h"

using marrowen::FileVersion;
using marrowen::kUnreadableFileVersion;

TEST(ProgramFile, VersionIsReadFromTheProgramFilesWithoutRunningThem) {
  QTemporaryDir dir;
  const QString noRecord = dir.filePath("plain");
  writeFile(noRecord, "\x7f" "ELF but no version record");
  const QString fixture = dir.filePath("fixture");
  writeFile(fixture, versionRecordFile("1.1.0.0"));
  const QString link = dir.filePath("link");
  ASSERT_TRUE(QFile::link(fixture, link));
  struct Case {
    QString path;
    FileVersion version;
  };
  // The three built programs give their own versions. A link reads as unreadable although its
  // target gives 1.1, and so do a file with no record, a missing path and a directory.
  const Case cases[] = {
      {MARROWEN_UPDATER_PROGRAM, FileVersion{1, 0, 0, 0}},
      {MARROWEN_EDITOR_PROGRAM, FileVersion{1, 5, 0, 0}},
      {MARROWEN_RECORDING_PROGRAM, FileVersion{1, 1, 0, 0}},
      // This test program holds the reader and its marker, but no record.
      {QCoreApplication::applicationFilePath(), kUnreadableFileVersion},
      {fixture, FileVersion{1, 1, 0, 0}},
      {link, kUnreadableFileVersion},  // a link is not followed
      {noRecord, kUnreadableFileVersion},
      {dir.filePath("missing"), kUnreadableFileVersion},
      {dir.path(), kUnreadableFileVersion},
  };
  for (const Case& c : cases) EXPECT_EQ(readFileVersion(c.path), c.version) << c.path.toStdString();
}

TEST(StagedFile, TakesTheOldNameInOneStepOrLeavesItAlone) {
  QTemporaryDir dir;
  const QString to = dir.filePath("old");
  writeFile(to, "old program");
  QString error;
  {
    // The staged file is made in the target's own folder under a hidden name that starts with a
    // dot and the target name.
    auto staged = StagedFile::create(dir.path(), "old", error);
    ASSERT_TRUE(staged) << error.toStdString();
    EXPECT_TRUE(QFileInfo(staged->path()).fileName().startsWith(".old."));
    // write and finish return an empty string on success and an error text otherwise.
    EXPECT_EQ(staged->write("new "), QString());
    EXPECT_EQ(staged->write("program"), QString());
    EXPECT_EQ(staged->finish(), QString());
    EXPECT_EQ(fileBytes(to), "old program");  // nothing changes before the rename
    // hashOnDisk reads the written file back, so it must equal the hash of the two writes joined.
    EXPECT_EQ(staged->hashOnDisk(error), marrowen::hashOf("new program"));
    EXPECT_EQ(staged->installAs("old"), QString());
  }
  EXPECT_EQ(fileBytes(to), "new program");
  // The installed file must be executable.
  EXPECT_TRUE(QFileInfo(to).isExecutable());
  // QDir::Hidden lists dot files as well, so this also shows that the staged name is gone.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old"});

  // A name that cannot be renamed over keeps what it holds, and the new file goes.
  ASSERT_TRUE(QDir(dir.path()).mkpath("busy/inside"));
  {
    // busy is a non-empty folder, which a file rename cannot replace, so installAs must fail.
    auto staged = StagedFile::create(dir.path(), "busy", error);
    ASSERT_TRUE(staged);
    EXPECT_FALSE(staged->installAs("busy").isEmpty());
  }
  EXPECT_TRUE(QFileInfo(dir.filePath("busy/inside")).isDir());
  // Once the staged object has gone, its hidden file has been removed too and only the earlier
  // install remains.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old"});

  // A new file is only made in a folder that exists.
  EXPECT_FALSE(StagedFile::create(dir.filePath("missing"), "x", error));
  // A failed create leaves its reason in error.
  EXPECT_FALSE(error.isEmpty());
}

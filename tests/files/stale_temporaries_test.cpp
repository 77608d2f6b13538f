#include "files/stale_temporaries.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "editor/file_bytes.h"

namespace {

// Sets a file's (or a link's own) time back by `seconds`.
void age(const QString& path, int seconds) {
  struct timeval times[2];
  ::gettimeofday(&times[0], nullptr);
  times[0].tv_sec -= seconds;
  times[1] = times[0];
  ASSERT_EQ(::lutimes(QFile::encodeName(path).constData(), times), 0) << path.toStdString();
}

}  // namespace

// Only our own leftovers go: named for the stem with our suffix, regular, and untouched
// for a while. Links, FIFOs, fresh downloads and other names stay.
TEST(StaleTemporaries, RemovesOnlyOldLeftoversOfOurOwnNaming) {
  QTemporaryDir dir;
  QTemporaryDir elsewhere;
  const QString d = dir.path();
  const QString victim = elsewhere.filePath("victim");
  writeBytes(victim, "keep me");
  const int old = kStaleTemporarySeconds + 60;

  struct Entry {
    QString name;
    enum Kind { File, Link, Fifo } kind;
    int ageSeconds;
    bool removed;
  } entries[] = {
      {".Marrowen_Editor_Update.Ab3dE6gH9jK1", Entry::File, old, true},
      {".Marrowen_Editor_Update.zzzzzzzzzzzz", Entry::File, 5, false},  // still being written
      {".Marrowen_Editor_Update.Ab3dE6gH9jK", Entry::File, old, false},  // not our length
      {".Marrowen_Editor_Update.Ab3dE6gH9j-1", Entry::File, old, false},
      {"Marrowen_Editor_Update.Ab3dE6gH9jK1", Entry::File, old, false},
      {".Marrowen_Editor.Ab3dE6gH9jK1", Entry::File, old, false},  // another stem
      {"Marrowen_Editor_Update", Entry::File, old, false},
      {".Marrowen_Editor_Update.L1nkL1nkL1nk", Entry::Link, old, false},
      {".Marrowen_Editor_Update.F1foF1foF1fo", Entry::Fifo, old, false},
  };
  for (const Entry& e : entries) {
    const QString path = QDir(d).filePath(e.name);
    if (e.kind == Entry::File) writeBytes(path, QByteArray(1000, 'x'));
    if (e.kind == Entry::Link) ASSERT_TRUE(QFile::link(victim, path));
    if (e.kind == Entry::Fifo) ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    age(path, e.ageSeconds);
  }

  EXPECT_EQ(removeStaleTemporaries(d, "Marrowen_Editor_Update"), 1);
  for (const Entry& e : entries)
    EXPECT_EQ(QFileInfo(QDir(d).filePath(e.name)).exists() || QFileInfo(QDir(d).filePath(e.name)).isSymLink(),
              !e.removed)
        << e.name.toStdString();
  EXPECT_EQ(readBytes(victim), "keep me");
  EXPECT_EQ(removeStaleTemporaries(d + "/missing", "Marrowen_Editor_Update"), 0);
}

/*
 * Tests the preset folder functions on files in a QTemporaryDir: listing presets over several
 * folders, renaming with its refusals, and deleting to the trash. The write helper makes the
 * parent folder before each file, and preset builds valid preset bytes whose first value is
 * chosen, so an entry or a renamed file can be matched to what was written by that value.
 */
#include "files/preset_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// ASSERT_TRUE in a void helper returns from the helper only, so the calling test goes on after a
// failed open.
void write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Every value but the first is zero; the first marks which file the bytes came from.
QByteArray preset(std::uint32_t first) {
  marrowen::PresetValues values{};
  values[0] = first;
  return QByteArray::fromStdString(marrowen::buildPresetFileBytes(values));
}

// The main and other folders are only paths at first; write creates them as files go in.
struct PresetFolder : ::testing::Test {
  QTemporaryDir dir;
  QString main = dir.path() + "/main", other = dir.path() + "/other";
};

// Both folders, sorted by name without regard to case; what is no preset is listed
// without values, and what is no regular file (a FIFO) neither blocks nor is read.
TEST_F(PresetFolder, ListsEveryPresetOfTheFoldersByName) {
  write(main + "/b fat.txt", preset(0x00400000));
  write(other + "/A thin.txt", preset(0));
  write(main + "/notes.txt", "Not a preset at all\n");
  write(main + "/readme.md", preset(0));
  write(main + "/.b fat.txt.abcdef123456", preset(0));
  ASSERT_EQ(::mkfifo(QFile::encodeName(main + "/pipe.txt").constData(), 0600), 0);

  // The missing folder is skipped; names lose their .txt, the .md file and the dot-named file are
  // left out, and case is ignored in the order, so "A thin" comes before "b fat".
  const std::vector<PresetEntry> entries = listPresets({main, other, dir.path() + "/missing"});
  QStringList names;
  for (const PresetEntry& e : entries) names << e.name;
  EXPECT_EQ(names, (QStringList{"A thin", "b fat", "notes", "pipe"}));
  ASSERT_TRUE(entries[1].values);
  EXPECT_EQ((*entries[1].values)[0], 0x00400000u);
  EXPECT_EQ(entries[1].path, main + "/b fat.txt");
  EXPECT_TRUE(entries[1].modified.isValid());
  EXPECT_FALSE(entries[2].values);
  EXPECT_FALSE(entries[3].values);
}

TEST_F(PresetFolder, RenameKeepsTheFolderAndRefusesWhatWouldLoseAFile) {
  write(main + "/one.txt", preset(1));
  write(main + "/two.txt", preset(2));
  // Cases run in turn on the same files, each starting where the last one left the file: a name
  // already taken is refused, a name given with .txt gets no second extension, and a blank name or
  // one with a separator leaves the file where it was.
  struct Case { QString from, to; bool done; QString path, message; } cases[] = {
      {main + "/one.txt", "two", false, main + "/one.txt", "There is already a preset named \"two\"."},
      {main + "/one.txt", "TWO.txt", true, main + "/TWO.txt", ""},
      {main + "/TWO.txt", "  ", false, main + "/TWO.txt", "A preset needs a name."},
      {main + "/TWO.txt", "../up", false, main + "/TWO.txt", "A preset's name cannot contain / or \\."},
      {main + "/TWO.txt", "slow bass", true, main + "/slow bass.txt", ""},
  };
  for (const auto& c : cases) {
    const FileChange change = renamePreset(c.from, c.to);
    EXPECT_EQ(change.done, c.done) << c.to.toStdString();
    EXPECT_EQ(change.path, c.path) << c.to.toStdString();
    EXPECT_EQ(change.message, c.message) << c.to.toStdString();
  }
  EXPECT_EQ(QDir(main).entryList(QDir::Files), (QStringList{"slow bass.txt", "two.txt"}));
  QFile renamed(main + "/slow bass.txt");
  ASSERT_TRUE(renamed.open(QIODevice::ReadOnly));
  EXPECT_EQ(renamed.readAll(), preset(1));
}

TEST_F(PresetFolder, DeleteGoesToTheTrash) {
  const QByteArray oldHome = qgetenv("HOME");
  // HOME is changed only around the delete, so the trash lies inside the temporary folder, and it
  // is restored before the checks.
  qputenv("HOME", dir.path().toUtf8());  // the trash of a home of this test's own
  write(main + "/gone.txt", preset(7));
  const FileChange change = deletePreset(main + "/gone.txt", false);
  qputenv("HOME", oldHome);
  EXPECT_TRUE(change.done);
  EXPECT_EQ(change.message, "\"gone\" was moved to the trash.");
  EXPECT_FALSE(QFile::exists(main + "/gone.txt"));
  // The path follows the freedesktop trash layout under HOME and keeps the file's name.
  EXPECT_EQ(change.path, dir.path() + "/.local/share/Trash/files/gone.txt");
  EXPECT_TRUE(QFile::exists(change.path));
}

}  // namespace

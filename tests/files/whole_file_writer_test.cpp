/*
 * Tests writeWholeFile by swapping the write and fsync calls in the shared ioSeam for lambdas that
 * fail, write short or get interrupted, and by using real FIFOs, links, folders and a small tmpfs.
 * Each failing case checks the same three things: the earlier file is byte for byte unchanged, the
 * folder holds no extra entry, and saveFailureText gives a fixed sentence. The fixture resets the
 * seam in TearDown, so an injected call cannot outlive its test even when an assertion stops it
 * early.
 */
#include "files/whole_file_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>

#include "editor/file_bytes.h"
#include "files/io_seam.h"
#include "files/read_regular_file.h"
#include "tests/files/small_disk.h"

namespace {

using marrowen::files::ioSeam;
using marrowen::files::resetIoSeam;

const QByteArray kOld = "\xEF\xBB\xBF" "0000002A\r00000000\r000003FF";
// kNew is 137 bytes against kOld's 29, so a partly written or mixed result cannot compare equal to
// either.
const QByteArray kNew = QByteArray("\xEF\xBB\xBF") + QByteArray(134, '7');

QStringList namesIn(const QString& folder) {
  // Hidden and System entries are listed so that a dot-named temporary or a leftover FIFO beside
  // the target would show up in the comparison.
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool isFifo(const QString& path) {
  struct stat st {};
  // Uses lstat so the check sees the FIFO itself and not what a link would lead to.
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// The injected calls keep their state here; each test resets them.
int g_calls = 0;

class WholeFileWriter : public ::testing::Test {
 protected:
  void TearDown() override { resetIoSeam(); }
};

}  // namespace

// Every fault leaves the earlier file byte for byte, no temporary beside it and a reason
// in plain words.
TEST_F(WholeFileWriter, AFailedWriteLeavesTheEarlierFileAndSaysWhy) {
  struct Case {
    const char* name;
    std::function<void()> inject;
    QString reason;
  } cases[] = {
      {"short write, then no room",
       [] {
         ioSeam().write = [](int fd, const void* data, size_t size) -> ssize_t {
           // The first call writes half the bytes for real, so the temporary already holds data
           // when ENOSPC arrives; the test then proves it was removed.
           if (g_calls++ == 0) return ::write(fd, data, size / 2);
           errno = ENOSPC;
           return -1;
         };
       },
       "the disk is full"},
      {"a write that takes nothing",
       [] { ioSeam().write = [](int, const void*, size_t) -> ssize_t { return 0; }; },
       "the disk is full"},
      {"fsync fails",
       [] {
         ioSeam().fsync = [](int) {
           errno = EIO;
           return -1;
         };
       },
       "the disk reported an error while writing"},
      {"quota exceeded",
       [] {
         ioSeam().write = [](int, const void*, size_t) -> ssize_t {
           errno = EDQUOT;
           return -1;
         };
       },
       "the disk is full"},
  };
  for (const Case& c : cases) {
    QTemporaryDir dir;
    const QString path = dir.filePath("preset.txt");
    writeBytes(path, kOld);
    g_calls = 0;
    c.inject();
    const WriteOutcome out = writeWholeFile(path, kNew);
    // Reset before the checks so the next case starts with the real calls.
    resetIoSeam();
    EXPECT_FALSE(out) << c.name;
    EXPECT_EQ(out.reason, c.reason) << c.name;
    EXPECT_EQ(readBytes(path), kOld) << c.name;
    EXPECT_EQ(namesIn(dir.path()), QStringList{"preset.txt"}) << c.name;
    // For an existing target the text ends with "Your earlier file is unchanged."; compare the
    // refused case below, which ends "Nothing was written."
    EXPECT_EQ(saveFailureText("the preset", out),
              "Could not save the preset: " + c.reason + ". Your earlier file is unchanged.")
        << c.name;
  }
}

// Short writes and interrupted calls are normal: the writer goes on until every byte is in.
TEST_F(WholeFileWriter, ShortWritesAndInterruptionsStillGiveTheWholeFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("style.txt");
  writeBytes(path, kOld);
  ioSeam().write = [](int fd, const void* data, size_t size) -> ssize_t {
    // Calls 0, 3, 6 and so on fail with EINTR and the others write at most 5 bytes, so kNew's 137
    // bytes need at least 28 real writes plus their interruptions.
    if (g_calls++ % 3 == 0) {
      errno = EINTR;
      return -1;
    }
    return ::write(fd, data, size < 5 ? size : 5);
  };
  ioSeam().fsync = [](int fd) {
    static bool interrupted = false;
    if (!interrupted) {
      interrupted = true;
      errno = EINTR;
      return -1;
    }
    return ::fsync(fd);
  };
  const WriteOutcome out = writeWholeFile(path, kNew);
  EXPECT_TRUE(out) << out.reason.toStdString();
  EXPECT_EQ(readBytes(path), kNew);
  // With the pattern above, well over 20 calls are needed, so a writer that stopped after one
  // short write would fail here.
  EXPECT_GT(g_calls, 20);
  EXPECT_EQ(namesIn(dir.path()), QStringList{"style.txt"});
}

// A target that is not a regular file is refused before a byte is written: it stays what
// it was, and nothing is left beside it.
TEST_F(WholeFileWriter, RefusesTargetsThatAreNotRegularFiles) {
  QTemporaryDir dir;
  const QString d = dir.path();
  ASSERT_EQ(::mkfifo(QFile::encodeName(d + "/fifo.txt").constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(d + "/fifo.txt", d + "/link_to_fifo.txt"));
  ASSERT_TRUE(QFile::link(d + "/nowhere", d + "/dangling.txt"));
  ASSERT_TRUE(QDir().mkpath(d + "/folder.txt"));
  // Making a character device needs privilege; without it the device cases are skipped and a note
  // goes to standard error.
  const bool haveDevice =
      ::mknod(QFile::encodeName(d + "/null.txt").constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  if (haveDevice) ASSERT_TRUE(QFile::link(d + "/null.txt", d + "/link_to_device.txt"));
  const QStringList before = namesIn(d);

  QStringList targets{"fifo.txt", "link_to_fifo.txt", "dangling.txt", "folder.txt"};
  if (haveDevice) targets << "null.txt" << "link_to_device.txt";
  else std::fprintf(stderr, "note: cannot make a device node here (not root); device cases skipped\n");
  for (const QString& t : targets) {
    const WriteOutcome out = writeWholeFile(d + "/" + t, kNew);
    EXPECT_FALSE(out) << t.toStdString();
    EXPECT_EQ(out.reason, "it is not a regular file") << t.toStdString();
    EXPECT_EQ(saveFailureText("the preset", out), "Could not save the preset: it is not a regular file. Nothing was written.");
  }
  // The folder listing is compared whole, so no refusal may leave a temporary or change a link.
  EXPECT_EQ(namesIn(d), before);
  EXPECT_TRUE(isFifo(d + "/fifo.txt"));
  EXPECT_TRUE(QFileInfo(d + "/folder.txt").isDir());
  // A dangling link is refused as not a regular file and keeps pointing where it did.
  EXPECT_EQ(QFileInfo(d + "/dangling.txt").symLinkTarget(), d + "/nowhere");
  if (haveDevice) {
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(d + "/null.txt").constData(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
}

// A link to a regular file is written through (the link stays a link), and a replaced
// file keeps its mode.
TEST_F(WholeFileWriter, WritesThroughALinkAndKeepsTheMode) {
  QTemporaryDir dir;
  const QString real = dir.filePath("real.txt");
  writeBytes(real, kOld);
  // The mode is set away from the usual default so that keeping it is observable after the
  // replacement.
  ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
  ASSERT_TRUE(QFile::link(real, dir.filePath("link.txt")));
  ASSERT_TRUE(writeWholeFile(dir.filePath("link.txt"), kNew));
  EXPECT_TRUE(QFileInfo(dir.filePath("link.txt")).isSymLink());
  EXPECT_EQ(readBytes(real), kNew);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  const WriteOutcome fresh = writeWholeFile(dir.filePath("new.txt"), "NO");
  EXPECT_TRUE(fresh);
  // hadEarlier is false when the target did not exist before the write.
  EXPECT_FALSE(fresh.hadEarlier);
  EXPECT_EQ(readBytes(dir.filePath("new.txt")), "NO");
  // A name near the system's limit still gets its temporary beside it.
  const QString longName = QString(250, 'p');
  EXPECT_TRUE(writeWholeFile(dir.filePath(longName), "YES"));
  // QDir::Name sorts the 250-character name of 'p's between "new.txt" and "real.txt"; any leftover
  // temporary would break this list.
  EXPECT_EQ(namesIn(dir.path()), (QStringList{"link.txt", "new.txt", longName, "real.txt"}));
}

// On a real file system that is full, or read-only, the earlier preset stays whole.
TEST_F(WholeFileWriter, AFullOrReadOnlyDiskKeepsTheEarlierFile) {
  struct Case {
    const char* name;
    bool readOnly;
    QString text;
  } cases[] = {
      {"full disk", false, "Could not save the preset: the disk is full. Your earlier file is unchanged."},
      {"read-only disk", true, "Could not save the preset: the disk is read-only. Your earlier file is unchanged."},
  };
  for (const Case& c : cases) {
    SmallDisk disk;
    // GTEST_SKIP returns from the whole test, so without a mount neither case runs.
    if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
    const QString path = disk.filePath("preset.txt");
    writeBytes(path, kOld);
    if (c.readOnly) ASSERT_TRUE(disk.makeReadOnly());
    else ASSERT_TRUE(disk.fill());
    const QStringList before = namesIn(disk.path());

    const WriteOutcome out = writeWholeFile(path, kNew);
    EXPECT_FALSE(out) << c.name;
    EXPECT_EQ(saveFailureText("the preset", out), c.text) << c.name;
    EXPECT_EQ(readBytes(path), kOld) << c.name;
    EXPECT_EQ(namesIn(disk.path()), before) << c.name;
  }
}

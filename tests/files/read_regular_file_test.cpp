/*
 * Checks readRegularFile against a temporary folder of regular files, links, a FIFO, a device, a
 * folder, a missing name and a Qt resource, with a cap of 8 bytes. Each case gives either the
 * bytes or no bytes with one exact error text.
 */
#include "files/read_regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include "editor/file_bytes.h"

TEST(ReadRegularFile, ReadsOnlySmallRegularFiles) {
  QTemporaryDir dir;
  const QString d = dir.path();
  writeBytes(d + "/small", "abc");
  // Exactly 8 bytes must be accepted and 9 refused, so the cap is inclusive.
  writeBytes(d + "/at_cap", QByteArray(8, 'x'));
  writeBytes(d + "/over_cap", QByteArray(9, 'x'));
  {
    // A gigabyte that costs no disk: a reader that reads before it checks would be slow.
    QFile huge(d + "/huge");
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // Resizing only extends the file's length, so the size check must be based on the length, not
    // on bytes read.
    ASSERT_TRUE(huge.resize(qint64(1) << 30));
  }
  // A FIFO opened for reading would block with no writer, so it must be refused before any open
  // that waits.
  ASSERT_EQ(::mkfifo(QFile::encodeName(d + "/fifo").constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(d + "/fifo", d + "/link_to_fifo"));
  ASSERT_TRUE(QFile::link(d + "/small", d + "/link_to_small"));
  // Links are judged by what they point to: a link to a small file reads, a link to a FIFO or
  // device is refused.
  ASSERT_TRUE(QFile::link("/dev/zero", d + "/link_to_device"));
  ASSERT_TRUE(QDir().mkpath(d + "/folder"));

  struct Case {
    const char* name;
    QString path;
    std::optional<QByteArray> bytes;
    QString error;
  } cases[] = {
      {"small file", d + "/small", "abc", {}},
      {"exactly the cap", d + "/at_cap", QByteArray(8, 'x'), {}},
      {"link to a small file", d + "/link_to_small", "abc", {}},
      {"one byte over the cap", d + "/over_cap", std::nullopt, "the file is larger than 8 bytes"},
      {"huge file", d + "/huge", std::nullopt, "the file is larger than 8 bytes"},
      {"FIFO", d + "/fifo", std::nullopt, "not a regular file"},
      {"link to a FIFO", d + "/link_to_fifo", std::nullopt, "not a regular file"},
      {"link to a device", d + "/link_to_device", std::nullopt, "not a regular file"},
      {"device", "/dev/zero", std::nullopt, "not a regular file"},
      {"folder", d + "/folder", std::nullopt, "not a regular file"},
      {"missing", d + "/missing", std::nullopt, "No such file or directory"},
      {"carried data", ":/carried/STYLE_0", std::nullopt, "the file is larger than 8 bytes"},
  };
  for (const auto& c : cases) {
    QString error;
    // On success the expected error is an empty QString, so a reader that leaves text in `error`
    // after reading fails here too.
    EXPECT_EQ(readRegularFile(c.path, 8, &error), c.bytes) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

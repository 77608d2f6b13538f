/*
 * Reads a whole file only when it is a regular file no larger than a cap, and writes a whole file
 * through QSaveFile. On Unix, paths not starting with ':' go through POSIX calls. These stat the
 * path and open it without blocking. They then check by device and inode that the opened file is
 * the one that was checked, and read at most one byte past the cap. Qt resource paths, and every
 * path on other systems, go through QFile with the same size and type checks. A failure returns
 * nullopt and puts a reason in the optional error string.
 */
#include "editor/safe_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString NotRegularText() { return QStringLiteral("not a regular file"); }

QString TooLargeText(qint64 maxBytes) {
  return QStringLiteral("the file is larger than %1 bytes").arg(maxBytes);
}

std::optional<QByteArray> Fail(QString* error, const QString& why) {
  if (error) *error = why;
  return std::nullopt;
}

// Through Qt: the carried data (":/..." paths live in the program) and systems without
// POSIX files.
std::optional<QByteArray> ReadThroughQt(const QString& path, qint64 maxBytes, QString* error) {
  const QFileInfo info(path);
  if (!info.exists()) return Fail(error, QStringLiteral("the file does not exist"));
  if (!info.isFile()) return Fail(error, NotRegularText());
  if (info.size() > maxBytes) return Fail(error, TooLargeText(maxBytes));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return Fail(error, file.errorString());
  // Reading one byte past the cap catches a file that grew after the size check: with maxBytes
  // 100, getting 101 bytes is a failure.
  QByteArray bytes = file.read(maxBytes + 1);
  if (file.error() != QFileDevice::NoError) return Fail(error, file.errorString());
  if (bytes.size() > maxBytes) return Fail(error, TooLargeText(maxBytes));
  return bytes;
}

#ifdef Q_OS_UNIX
QString ErrnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

std::optional<QByteArray> ReadPosix(const QString& path, qint64 maxBytes, QString* error) {
  const QByteArray name = QFile::encodeName(path);
  struct stat before {};
  // stat follows symbolic links: what counts is the file that would be opened.
  if (::stat(name.constData(), &before) != 0) return Fail(error, ErrnoText(errno));
  if (!S_ISREG(before.st_mode)) return Fail(error, NotRegularText());
  if (before.st_size > maxBytes) return Fail(error, TooLargeText(maxBytes));
  // Non-blocking, in case the file was swapped for a FIFO since the check.
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Fail(error, ErrnoText(errno));
  struct CloseOnExit {
    int fd;
    ~CloseOnExit() { ::close(fd); }
  } closer{fd};
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) return Fail(error, ErrnoText(errno));
  // A different device or inode means the path now names another file than the one stat looked at.
  if (!S_ISREG(opened.st_mode) || opened.st_dev != before.st_dev || opened.st_ino != before.st_ino)
    return Fail(error, NotRegularText());
  QByteArray bytes(maxBytes + 1, Qt::Uninitialized);
  qint64 filled = 0;
  while (filled < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + filled, static_cast<std::size_t>(bytes.size() - filled));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Fail(error, ErrnoText(errno));
    if (n == 0) break;
    filled += n;
  }
  if (filled > maxBytes) return Fail(error, TooLargeText(maxBytes));  // it grew since the check
  bytes.truncate(filled);
  return bytes;
}
#endif

}  // namespace

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 maxBytes, QString* error) {
#ifdef Q_OS_UNIX
  if (!path.startsWith(QLatin1Char(':'))) return ReadPosix(path, maxBytes, error);
#endif
  return ReadThroughQt(path, maxBytes, error);
}

QString WriteWholeFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
  // short write leaves the old file as it was; an empty string means success.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    return file.errorString();
  }
  return QString();
}

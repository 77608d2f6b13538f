/*
 * Reads a whole file only if it is a regular file no larger than the given cap. Paths starting
 * with ':' and non-POSIX systems go through Qt; all others through POSIX calls that stat first,
 * open non-blocking, then check that the opened file is the one stat saw. Each failure goes
 * through fail, which fills whichever of the error text and failure kind the caller asked for and
 * returns nullopt.
 */
#include "files/read_regular_file.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString notRegularText() { return QStringLiteral("not a regular file"); }

QString tooLargeText(qint64 maxBytes) {
  return QStringLiteral("the file is larger than %1 bytes").arg(maxBytes);
}

// Where a read reports why it gave nothing.
struct Report {
  QString* error;
  ReadFailure* failure;
};

std::optional<QByteArray> fail(const Report& report, ReadFailure kind, const QString& why) {
  if (report.error) *report.error = why;
  if (report.failure) *report.failure = kind;
  return std::nullopt;
}

// Through Qt: the carried data (":/..." paths live in the program) and systems without
// POSIX files.
std::optional<QByteArray> readThroughQt(const QString& path, qint64 maxBytes, const Report& error) {
  const QFileInfo info(path);
  // Checked in order: missing, not a regular file, then over the cap by its reported size.
  if (!info.exists()) return fail(error, ReadFailure::Unreadable, QStringLiteral("the file does not exist"));
  if (!info.isFile()) return fail(error, ReadFailure::NotRegular, notRegularText());
  if (info.size() > maxBytes) return fail(error, ReadFailure::TooLarge, tooLargeText(maxBytes));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return fail(error, ReadFailure::Unreadable, file.errorString());
  // One byte past the cap is asked for, so a file that grew after the size check is caught: with a
  // cap of 64, 65 bytes read means too large.
  QByteArray bytes = file.read(maxBytes + 1);
  if (file.error() != QFileDevice::NoError) return fail(error, ReadFailure::Unreadable, file.errorString());
  if (bytes.size() > maxBytes) return fail(error, ReadFailure::TooLarge, tooLargeText(maxBytes));
  return bytes;
}

#ifdef Q_OS_UNIX
QString errnoText(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

std::optional<QByteArray> readPosix(const QString& path, qint64 maxBytes, const Report& error) {
  const QByteArray name = QFile::encodeName(path);
  struct stat before {};
  // stat follows symbolic links: what counts is the file that would be opened.
  if (::stat(name.constData(), &before) != 0) return fail(error, ReadFailure::Unreadable, errnoText(errno));
  // A FIFO, device or socket, or a link to one, is refused before it is opened.
  if (!S_ISREG(before.st_mode)) return fail(error, ReadFailure::NotRegular, notRegularText());
  if (before.st_size > maxBytes) return fail(error, ReadFailure::TooLarge, tooLargeText(maxBytes));
  // Non-blocking, in case the file was swapped for a FIFO since the check.
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(error, ReadFailure::Unreadable, errnoText(errno));
  // Closes the descriptor on every return after a successful open.
  struct CloseOnExit {
    int fd;
    ~CloseOnExit() { ::close(fd); }
  } closer{fd};
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) return fail(error, ReadFailure::Unreadable, errnoText(errno));
  // The device and inode must match what stat saw; a file swapped in between is refused as not
  // regular.
  if (!S_ISREG(opened.st_mode) || opened.st_dev != before.st_dev || opened.st_ino != before.st_ino)
    return fail(error, ReadFailure::NotRegular, notRegularText());
  // Room for one byte past the cap, as in the Qt path, so growth since the check shows.
  QByteArray bytes(maxBytes + 1, Qt::Uninitialized);
  qint64 filled = 0;
  while (filled < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + filled, static_cast<std::size_t>(bytes.size() - filled));
    // An interrupted read is tried again; 0 bytes means the end of the file.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(error, ReadFailure::Unreadable, errnoText(errno));
    if (n == 0) break;
    filled += n;
  }
  if (filled > maxBytes) return fail(error, ReadFailure::TooLarge, tooLargeText(maxBytes));  // it grew since the check
  // Shrinks the buffer to the bytes actually read.
  bytes.truncate(filled);
  return bytes;
}
#endif

}  // namespace

std::optional<QByteArray> readRegularFile(const QString& path, qint64 maxBytes, QString* error,
                                          ReadFailure* failure) {
  // Reset first, so a success leaves the failure kind at None.
  if (failure) *failure = ReadFailure::None;
  const Report report{error, failure};
#ifdef Q_OS_UNIX
  // Paths starting with ':' are program resources that only Qt can open.
  if (!path.startsWith(QLatin1Char(':'))) return readPosix(path, maxBytes, report);
#endif
  return readThroughQt(path, maxBytes, report);
}

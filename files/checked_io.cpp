/*
 * Carries out each checked step of writing a file on POSIX: an exclusive temporary with a random
 * suffix, a write loop that takes every byte, and fsync of the file and of its folder. Each step
 * returns 0 or an errno, which plainReason turns into words for the player. Writes and fsyncs go
 * through ioSeam, so tests can swap them; resetIoSeam puts back the system calls. isTemporaryName
 * recognises exactly the names createTemporary makes.
 */
#include "files/checked_io.h"

#ifdef Q_OS_UNIX
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "files/io_seam.h"

namespace marrowen::files {

namespace {

constexpr int kSuffixLength = 12;
constexpr char kSuffixLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

QString randomSuffix() {
  QString s;
  for (int i = 0; i < kSuffixLength; ++i)
    s += QLatin1Char(kSuffixLetters[QRandomGenerator::system()->bounded(int(sizeof(kSuffixLetters) - 1))]);
  return s;
}

ssize_t systemWrite(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int systemFsync(int fd) { return ::fsync(fd); }

}  // namespace

IoSeam& ioSeam() {
  // A function-local static, built on first use and shared by every write and fsync here.
  static IoSeam seam{systemWrite, systemFsync};
  return seam;
}

void resetIoSeam() { ioSeam() = IoSeam{systemWrite, systemFsync}; }

std::optional<Temporary> createTemporary(int folderFd, const QString& stem, mode_t mode) {
  // A name clash (EEXIST) is retried with a new suffix; any other error stops at once with errno
  // set. After 50 clashes in a row it gives up with errno still EEXIST.
  for (int attempt = 0; attempt < 50; ++attempt) {
    const QString name = QLatin1Char('.') + stem + QLatin1Char('.') + randomSuffix();
    const int fd = ::openat(folderFd, QFile::encodeName(name).constData(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return Temporary{fd, name};
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

bool isTemporaryName(const QString& name, const QString& stem) {
  const QString head = QLatin1Char('.') + stem + QLatin1Char('.');
  // The name must be the dot-stem-dot head followed by exactly 12 characters.
  if (!name.startsWith(head) || name.size() != head.size() + kSuffixLength) return false;
  for (qsizetype i = head.size(); i < name.size(); ++i) {
    const QChar c = name[i];
    // Characters above 0x7F are refused before toLatin1, which could otherwise map them to a
    // letter that is in the set.
    if (c.unicode() > 0x7F || !std::strchr(kSuffixLetters, c.toLatin1())) return false;
  }
  return true;
}

int writeAll(int fd, const char* data, qint64 size) {
  while (size > 0) {
    const ssize_t n = ioSeam().write(fd, data, static_cast<size_t>(size));
    if (n < 0) {
      // A write interrupted by a signal is simply tried again.
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;  // nothing taken: the disk had no room
    data += n;
    size -= n;
  }
  return 0;
}

int syncFile(int fd) {
  for (;;) {
    if (ioSeam().fsync(fd) == 0) return 0;
    // EINTR is retried; any other failure is returned as is.
    if (errno != EINTR) return errno;
  }
}

int syncFolder(int folderFd) {
  const int code = syncFile(folderFd);
  // A file system that cannot fsync a folder reports EINVAL, which counts as done.
  return code == EINVAL ? 0 : code;
}

QString plainReason(int code) {
  switch (code) {
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("the disk is full");
    case EACCES:
    case EPERM:
      return QStringLiteral("the folder cannot be written");
    case EROFS:
      return QStringLiteral("the disk is read-only");
    case ENOENT:
    case ENOTDIR:
      return QStringLiteral("the folder does not exist");
    case EIO:
      return QStringLiteral("the disk reported an error while writing");
    case EFBIG:
      return QStringLiteral("the file is too large for the disk");
    default:
      return QString::fromLocal8Bit(std::strerror(code));
  }
}

}  // namespace marrowen::files
#endif

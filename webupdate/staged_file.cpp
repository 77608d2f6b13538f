#include "webupdate/staged_file.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString reason() { return QString::fromLocal8Bit(std::strerror(errno)); }

QByteArray encoded(const QString& name) { return QFile::encodeName(name); }

QString randomSuffix() {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QString s;
  for (int i = 0; i < 12; ++i)
    s += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(int(sizeof(kLetters) - 1))]);
  return s;
}
}  // namespace

std::unique_ptr<StagedFile> StagedFile::create(const QString& folder, const QString& stem, QString& error) {
  const int folderFd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) {
    error = reason();
    return nullptr;
  }
  for (int attempt = 0; attempt < 50; ++attempt) {
    const QString name = QLatin1Char('.') + stem + QLatin1Char('.') + randomSuffix();
    // Only the owner may touch it until it is whole and checked.
    const int fd = ::openat(folderFd, encoded(name).constData(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return std::unique_ptr<StagedFile>(new StagedFile(folderFd, fd, folder, name));
    if (errno != EEXIST) break;
  }
  error = reason();
  ::close(folderFd);
  return nullptr;
}

StagedFile::StagedFile(int folderFd, int fd, QString folder, QString name)
    : folderFd_(folderFd), fd_(fd), folder_(std::move(folder)), name_(std::move(name)) {}

StagedFile::~StagedFile() {
  ::close(fd_);
  if (!installed_) ::unlinkat(folderFd_, encoded(name_).constData(), 0);
  ::close(folderFd_);
}

QString StagedFile::path() const { return QDir(folder_).filePath(name_); }

QString StagedFile::write(const QByteArray& bytes) {
  const char* data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd_, data, static_cast<size_t>(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return reason();
    }
    data += n;
    left -= n;
  }
  return {};
}

QString StagedFile::finish() {
  if (::fchmod(fd_, 0755) != 0 || ::fsync(fd_) != 0) return reason();
  return {};
}

std::optional<marrowen::FileHash> StagedFile::hashOnDisk(QString& error) const {
  marrowen::FileHasher hasher;
  char buffer[64 * 1024];
  off_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = reason();
      return std::nullopt;
    }
    if (n == 0) break;
    hasher.add(std::string_view(buffer, static_cast<std::size_t>(n)));
    at += n;
  }
  return hasher.finish();
}

QString StagedFile::installAs(const QString& name) {
  if (::renameat(folderFd_, encoded(name_).constData(), folderFd_, encoded(name).constData()) != 0)
    return reason();
  installed_ = true;
  // The rename itself reaches the disk only with the folder.
  if (::fsync(folderFd_) != 0) return reason();
  return {};
}

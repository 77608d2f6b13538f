/*
 * Implements StagedFile on top of a descriptor for its folder. Creating, unlinking and renaming
 * all work relative to folderFd_, so later calls act on the folder opened at create. Until
 * installAs succeeds, the destructor unlinks the file by name.
 */
#include "webupdate/staged_file.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/checked_io.h"

namespace {
QString reason() { return QString::fromLocal8Bit(std::strerror(errno)); }

QByteArray encoded(const QString& name) { return QFile::encodeName(name); }
}  // namespace

std::unique_ptr<StagedFile> StagedFile::create(const QString& folder, const QString& stem, QString& error) {
  // O_DIRECTORY makes the open fail when the path is not a folder. The descriptor is kept for the
  // object's whole life.
  const int folderFd = ::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) {
    error = reason();
    return nullptr;
  }
  // Only the owner may touch it until it is whole and checked.
  if (const auto temp = marrowen::files::createTemporary(folderFd, stem, 0600))
    return std::unique_ptr<StagedFile>(new StagedFile(folderFd, temp->fd, folder, temp->name));
  // errno is read right after the failed createTemporary, before close can change it.
  error = marrowen::files::plainReason(errno);
  ::close(folderFd);
  return nullptr;
}

StagedFile::StagedFile(int folderFd, int fd, QString folder, QString name)
    : folderFd_(folderFd), fd_(fd), folder_(std::move(folder)), name_(std::move(name)) {}

StagedFile::~StagedFile() {
  ::close(fd_);
  // The name is unlinked relative to folderFd_.
  if (!installed_) ::unlinkat(folderFd_, encoded(name_).constData(), 0);
  ::close(folderFd_);
}

QString StagedFile::path() const { return QDir(folder_).filePath(name_); }

QString StagedFile::write(const QByteArray& bytes) {
  if (const int code = marrowen::files::writeAll(fd_, bytes.constData(), bytes.size()))
    return marrowen::files::plainReason(code);
  return {};
}

QString StagedFile::finish() {
  // The mode goes from 0600 to executable only once all bytes are written.
  if (::fchmod(fd_, 0755) != 0) return reason();
  if (const int code = marrowen::files::syncFile(fd_)) return marrowen::files::plainReason(code);
  return {};
}

std::optional<marrowen::FileHash> StagedFile::hashOnDisk(QString& error) const {
  marrowen::FileHasher hasher;
  char buffer[64 * 1024];
  off_t at = 0;
  for (;;) {
    // pread reads from an explicit offset, so the write position does not matter. A read
    // interrupted by a signal is retried at the same offset.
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
  // This is set before the folder sync. If the sync fails, the program is already in place under
  // `name`, and the destructor must not unlink name_.
  installed_ = true;
  // The rename itself reaches the disk only with the folder.
  if (const int code = marrowen::files::syncFolder(folderFd_)) return marrowen::files::plainReason(code);
  return {};
}

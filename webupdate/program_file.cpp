/*
 * Reads a program's embedded version record without running it. The file is opened without
 * following a link and must be a regular file. It is then memory-mapped, or read whole if mapping
 * fails. Any failure or a missing record gives kUnreadableFileVersion.
 */
#include "webupdate/program_file.h"

#include <QFile>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_version_record.h"

marrowen::FileVersion readFileVersion(const QString& path) {
  // A link at a program's name is not followed: its target is no program of ours.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return marrowen::kUnreadableFileVersion;
  struct stat st {};
  QFile file;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return marrowen::kUnreadableFileVersion;
  }
  const qint64 size = file.size();
  // An empty file has nothing to map or search.
  if (size <= 0) return marrowen::kUnreadableFileVersion;
  if (const uchar* mapped = file.map(0, size)) {
    const auto v = marrowen::findFileVersionRecord(
        std::string_view(reinterpret_cast<const char*>(mapped), static_cast<std::size_t>(size)));
    file.unmap(const_cast<uchar*>(mapped));
    return v.value_or(marrowen::kUnreadableFileVersion);
  }
  // Mapping can fail on some file systems, so the same search runs over a copy in memory.
  const QByteArray all = file.read(size);
  return marrowen::findFileVersionRecord(std::string_view(all.constData(), static_cast<std::size_t>(all.size())))
      .value_or(marrowen::kUnreadableFileVersion);
}

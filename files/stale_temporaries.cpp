/*
 * Removes leftover temporaries of one stem from a folder: only regular files owned by the running
 * user, named as createTemporary names them, whose last change is at least kStaleTemporarySeconds
 * old. Returns how many were removed; 0 when the folder cannot be opened, and always 0 off POSIX.
 */
#include "files/stale_temporaries.h"

#ifdef Q_OS_UNIX
#include <QDir>
#include <QFile>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/checked_io.h"

int removeStaleTemporaries(const QString& folder, const QString& stem) {
  // O_NOFOLLOW refuses a folder path that is itself a symbolic link.
  const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (dir < 0) return 0;
  const std::time_t now = std::time(nullptr);
  int removed = 0;
  const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& name : names) {
    if (!marrowen::files::isTemporaryName(name, stem)) continue;
    const QByteArray encoded = QFile::encodeName(name);
    struct stat st {};
    // Looked up and removed through the opened folder's descriptor, and a link is examined itself,
    // not its target, so a link with a temporary's name is skipped.
    if (::fstatat(dir, encoded.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    // The age is taken from the last modification time.
    if (now - st.st_mtime < kStaleTemporarySeconds) continue;
    if (::unlinkat(dir, encoded.constData(), 0) == 0) ++removed;
  }
  ::close(dir);
  return removed;
}
#else
int removeStaleTemporaries(const QString&, const QString&) { return 0; }
#endif

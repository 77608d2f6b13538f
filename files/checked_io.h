#pragma once
// The steps every file we write goes through, each one checked: a unique temporary beside
// the target, every write until all bytes are in (a short write or EINTR goes on, a write
// that takes nothing fails), fsync, and the folder fsync after a rename. POSIX only.
#include <QByteArray>
#include <QString>
#include <optional>

#ifdef Q_OS_UNIX
#include <sys/types.h>

namespace marrowen::files {

// A temporary made with O_EXCL and O_NOFOLLOW in the folder behind folderFd, named
// "." + stem + "." + 12 letters or digits, so that leftovers can be told apart.
struct Temporary {
  int fd = -1;
  QString name;
};
// The temporary, or nullopt with errno set.
std::optional<Temporary> createTemporary(int folderFd, const QString& stem, mode_t mode);

// Whether `name` is one of our temporaries for `stem`.
bool isTemporaryName(const QString& name, const QString& stem);

// Writes all of bytes; 0 on success, else the errno (ENOSPC when a write takes nothing).
int writeAll(int fd, const char* data, qint64 size);
// fsync; 0 on success, else the errno.
int syncFile(int fd);
// fsync of a folder; file systems that cannot sync a folder count as done.
int syncFolder(int folderFd);

// The errno in plain words for a player: "the disk is full", "the folder cannot be
// written", ... and the system's own text for the rest.
QString plainReason(int code);

}  // namespace marrowen::files
#endif

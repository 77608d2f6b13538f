/*
 * Writes a file whole or not at all. On Unix, writePosix resolves the target, following a link to
 * a regular file. It then writes a temporary in the target's folder, syncs it, renames it over the
 * target and syncs the folder. Elsewhere, QSaveFile does the temporary-and-commit work. Every path
 * returns a WriteOutcome, either from failed() or with written set, and saveFailureText turns a
 * failed outcome into the sentence shown to the player.
 */
#include "files/whole_file_writer.h"

#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/checked_io.h"
#else
#include <QSaveFile>
#endif

namespace {

QString notRegularText() { return QStringLiteral("it is not a regular file"); }

// earlierKept defaults to true; only the failure after the rename passes false.
WriteOutcome failed(const QString& reason, bool hadEarlier, bool earlierKept = true) {
  WriteOutcome out;
  out.reason = reason;
  out.hadEarlier = hadEarlier;
  out.earlierKept = earlierKept;
  return out;
}

#ifdef Q_OS_UNIX
using namespace marrowen::files;

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// The file a write replaces: the target itself, or the regular file a link points to.
struct Target {
  QString path;
  bool exists = false;
  struct stat st {};
};

// Returns a Target with exists false when nothing is at path (a new file), the resolved regular
// file when there is one, and nullopt with reason set for anything else. For a link,
// canonicalFilePath gives the final file, so when settings.ini links to /data/settings.ini the
// temporary and the rename happen in /data and the link itself stays in place.
std::optional<Target> resolve(const QString& path, QString& reason) {
  Target t{path};
  struct stat link {};
  if (::lstat(QFile::encodeName(path).constData(), &link) != 0) {
    if (errno == ENOENT) return t;
    reason = plainReason(errno);
    return std::nullopt;
  }
  if (S_ISLNK(link.st_mode)) {
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty()) {  // a link to nothing: where it would lead is not ours to make
      reason = notRegularText();
      return std::nullopt;
    }
    t.path = real;
    if (::stat(QFile::encodeName(real).constData(), &t.st) != 0) {
      reason = plainReason(errno);
      return std::nullopt;
    }
  } else {
    t.st = link;
  }
  if (!S_ISREG(t.st.st_mode)) {
    reason = notRegularText();
    return std::nullopt;
  }
  t.exists = true;
  return t;
}

WriteOutcome writePosix(const QString& path, const QByteArray& bytes) {
  QString reason;
  const std::optional<Target> target = resolve(path, reason);
  if (!target) return failed(reason, false);
  const bool had = target->exists;
  const QFileInfo info(target->path);
  const QString folder = info.absolutePath();
  const QString name = info.fileName();

  // The folder is opened once, and every later step names files relative to this descriptor, so
  // the temporary, the check and the rename all act in the same folder.
  Fd dir{::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd < 0) return failed(plainReason(errno), had);
  // Only the permission bits (07777) of an earlier file are kept; a new file asks for 0666. An
  // earlier file's temporary is created 0600 and gets the kept mode by fchmod only after fchown
  // has tried to give it the earlier owner.
  const mode_t mode = had ? (target->st.st_mode & 07777) : 0666;
  // A short stem keeps the temporary's name within the system's limit.
  const std::optional<Temporary> temp = createTemporary(dir.fd, name.left(64), had ? 0600 : mode);
  if (!temp) return failed(plainReason(errno), had);
  const QByteArray tempName = QFile::encodeName(temp->name);
  Fd file{temp->fd};
  // Removes the temporary and reports the errno code; the target has not been touched yet, so
  // earlierKept stays true.
  auto dropTemporary = [&](int code) {
    ::unlinkat(dir.fd, tempName.constData(), 0);
    return failed(plainReason(code), had);
  };
  // A failed fchown is ignored and the file keeps our owner, but a failed fchmod stops the write.
  if (had) {
    // Same owner and mode as the file it replaces (the owner only when we may set it).
    [[maybe_unused]] const int owned = ::fchown(file.fd, target->st.st_uid, target->st.st_gid);
    if (::fchmod(file.fd, mode) != 0) return dropTemporary(errno);
  }
  if (const int code = writeAll(file.fd, bytes.constData(), bytes.size())) return dropTemporary(code);
  if (const int code = syncFile(file.fd)) return dropTemporary(code);
  // fd is cleared before close so the Fd destructor does not close it a second time; an EINTR from
  // close is not counted as a failure, since the data is synced already.
  const int fd = file.fd;
  file.fd = -1;
  if (::close(fd) != 0 && errno != EINTR) return dropTemporary(errno);

  // The target may have been swapped for something else while we wrote.
  struct stat now {};
  // Only something other than a regular file at the name stops the rename; a name that has
  // vanished meanwhile lets the rename create it.
  if (::fstatat(dir.fd, QFile::encodeName(name).constData(), &now, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(now.st_mode)) {
      ::unlinkat(dir.fd, tempName.constData(), 0);
      return failed(notRegularText(), false);
    }
  }
  // Once the rename has succeeded the new file is in place, so a failed folder sync is reported
  // with earlierKept false.
  if (::renameat(dir.fd, tempName.constData(), dir.fd, QFile::encodeName(name).constData()) != 0)
    return dropTemporary(errno);
  // The rename reaches the disk only with the folder.
  if (const int code = syncFolder(dir.fd)) return failed(plainReason(code), had, false);
  WriteOutcome out;
  out.written = true;
  out.hadEarlier = had;
  return out;
}
#else
// QSaveFile writes to its own temporary, and only commit() puts it in place; a failed open, a
// short write, or a failed flush or commit leaves the target as it was.
WriteOutcome writeThroughQt(const QString& path, const QByteArray& bytes) {
  const QFileInfo info(path);
  const bool had = info.exists();
  if (had && !info.isFile()) return failed(notRegularText(), false);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
    return failed(file.errorString(), had);
  WriteOutcome out;
  out.written = true;
  out.hadEarlier = had;
  return out;
}
#endif

}  // namespace

WriteOutcome writeWholeFile(const QString& path, const QByteArray& bytes) {
#ifdef Q_OS_UNIX
  return writePosix(path, bytes);
#else
  return writeThroughQt(path, bytes);
#endif
}

// With what "the preset", reason "the disk is full" and an earlier file, this gives "Could not
// save the preset: the disk is full. Your earlier file is unchanged."; earlierKept false takes
// precedence over hadEarlier.
QString saveFailureText(const QString& what, const WriteOutcome& outcome) {
  QString text = QStringLiteral("Could not save %1: %2.").arg(what, outcome.reason);
  if (!outcome.earlierKept) text += QStringLiteral(" The new file may not be complete on the disk.");
  else if (outcome.hadEarlier) text += QStringLiteral(" Your earlier file is unchanged.");
  else text += QStringLiteral(" Nothing was written.");
  return text;
}

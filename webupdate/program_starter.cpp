/*
 * Starts the other program, either as the current user or with administrator rights. start() runs
 * it directly unless the process is root. As root, it runs it as the user named by PKEXEC_UID,
 * through setpriv and env, or refuses. startElevated() picks Direct, Pkexec or Refuse from whether
 * the folder is writable and from the lstat owner and mode of the folder and the program. Every
 * read of or change to the system goes through SystemAccess, so tests can swap in their own.
 * theSystem() gives the real one.
 */
#include "webupdate/program_starter.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Example: a root-owned 0755 file passes; 0775 or 0757 fails because group or others could write
// it.
bool ownedByRootAndWritableByNoOneElse(const FileOwnership& f) {
  return f.uid == 0 && (f.mode & (S_IWGRP | S_IWOTH)) == 0;
}
}  // namespace

Elevation elevationFor(bool folderWritable, const std::optional<FileOwnership>& folder,
                       const std::optional<FileOwnership>& program) {
  // A writable folder needs no rights, whoever owns it.
  if (folderWritable) return Elevation::Direct;
  // The modes come from lstat, so a symbolic link has neither S_ISDIR nor S_ISREG and is refused.
  // A missing path has no ownership and is refused too.
  if (!folder || !program || !S_ISDIR(folder->mode) || !S_ISREG(program->mode)) return Elevation::Refuse;
  if (ownedByRootAndWritableByNoOneElse(*folder) && ownedByRootAndWritableByNoOneElse(*program))
    return Elevation::Pkexec;
  return Elevation::Refuse;
}

Command pkexecCommand(const QString& program, const QStringList& arguments) {
  // The program path becomes pkexec's first argument, followed by the caller's arguments
  // unchanged.
  return {kPkexec, QStringList{program} + arguments};
}

std::optional<Invoker> invokerOf(const QString& pkexecUid,
                                 const std::function<std::optional<Invoker>(unsigned)>& account) {
  bool ok = false;
  // Example: "1000" gives 1000. "+1000" or " 1000" is refused by the digit loop. An empty text
  // makes toUInt report failure.
  const uint uid = pkexecUid.toUInt(&ok);
  // Digits only: toUInt would also take blanks and a sign.
  for (const QChar c : pkexecUid)
    if (!c.isDigit()) ok = false;
  // Uid 0 is refused, so a root process never passes root on as the user.
  if (!ok || uid == 0) return std::nullopt;
  std::optional<Invoker> user = account(uid);
  // The account lookup must agree on the uid, or nothing is started.
  if (!user || user->uid != uid) return std::nullopt;
  return user;
}

Command userCommand(const QString& program, const QStringList& arguments, const Invoker& invoker) {
  // For uid 1000 and gid 1000, this runs setpriv with --reuid=1000 --regid=1000. --init-groups
  // then loads that account's supplementary groups. env sets HOME, USER and LOGNAME to the
  // account's own and runs the program; other environment variables pass through as they are.
  return {kSetpriv, QStringList{QStringLiteral("--reuid=%1").arg(invoker.uid), QStringLiteral("--regid=%1").arg(invoker.gid),
                                QStringLiteral("--init-groups"), kEnv, QStringLiteral("HOME=") + invoker.home,
                                QStringLiteral("USER=") + invoker.name, QStringLiteral("LOGNAME=") + invoker.name,
                                program} +
                        arguments};
}

StartResult SystemProgramStarter::start(const QString& program, const QStringList& arguments,
                                        const QString& workingDir) {
  // Not root: no change of user is needed, and the refusal stays empty.
  if (system_.effectiveUid() != 0) return {system_.startDetached({program, arguments}, workingDir), {}};
  // A root process starts nothing as root: the program runs as the user who asked for
  // the rights, and without such a user it is not started at all.
  const std::optional<Invoker> user =
      invokerOf(system_.environmentValue("PKEXEC_UID"), [this](unsigned uid) { return system_.account(uid); });
  // Without a known invoker, nothing is started, and the player gets a reason that names only the
  // file.
  if (!user)
    return {false, QStringLiteral("%1 was not started, because the user who asked for the update is not known. "
                                  "Start it yourself.")
                       .arg(QFileInfo(program).fileName())};
  return {system_.startDetached(userCommand(program, arguments, *user), workingDir), {}};
}

StartResult SystemProgramStarter::startElevated(const QString& program, const QStringList& arguments,
                                                const QString& workingDir) {
  const QString folder = QFileInfo(program).absolutePath();
  // The folder and the program are both checked by lstat, so a link at either path leads to
  // Refuse.
  switch (elevationFor(system_.writable(folder), system_.ownership(folder), system_.ownership(program))) {
    case Elevation::Direct:
      return {system_.startDetached({program, arguments}, workingDir), {}};
    case Elevation::Pkexec:
      // A failed pkexec start gets its own reason, which differs from a refusal.
      if (system_.startDetached(pkexecCommand(program, arguments), workingDir)) return {true, {}};
      return {false, QStringLiteral("The updater was not started: the program folder %1 belongs to the system, "
                                    "and %2, which asks for the administrator's password, could not be run. "
                                    "Install it (the polkit package) or update the editor as administrator.")
                         .arg(folder, kPkexec)};
    case Elevation::Refuse:
      break;
  }
  return {false, QStringLiteral("The update cannot be installed: the program folder %1 belongs to another user "
                                "or others may change it. Ask its owner to update the editor.")
                     .arg(folder)};
}

namespace {
// Thin wrappers over POSIX calls and QProcess. They hold no state.
class RealSystem final : public SystemAccess {
 public:
  unsigned effectiveUid() const override { return geteuid(); }
  QString environmentValue(const char* name) const override { return qEnvironmentVariable(name); }
  std::optional<Invoker> account(unsigned uid) const override {
    const passwd* user = getpwuid(uid);
    if (!user) return std::nullopt;
    return Invoker{user->pw_uid, user->pw_gid, QString::fromLocal8Bit(user->pw_name),
                   QString::fromLocal8Bit(user->pw_dir)};
  }
  std::optional<FileOwnership> ownership(const QString& path) const override {
    struct stat st {};
    // lstat reports a link itself, not its target, which elevationFor relies on.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return FileOwnership{st.st_uid, st.st_mode};
  }
  bool writable(const QString& folder) const override {
    // access() checks against the real user and group ids, not the effective ones.
    return ::access(QFile::encodeName(folder).constData(), W_OK) == 0;
  }
  bool startDetached(const Command& command, const QString& workingDir) override {
    return QProcess::startDetached(command.program, command.arguments, workingDir);
  }
};
}  // namespace

// Created on the first call and shared by every SystemProgramStarter that takes the default.
SystemAccess& theSystem() {
  static RealSystem system;
  return system;
}

#include "webupdate/program_starter.h"

#include <QFileInfo>
#include <QProcess>

#if !defined(Q_OS_WIN)
#include <pwd.h>
#include <unistd.h>
#endif

namespace {
// The user behind pkexec, when this process runs as root on their behalf.
std::optional<Invoker> PkexecInvoker() {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
  return std::nullopt;
#else
  if (geteuid() != 0) return std::nullopt;
  bool ok = false;
  const uint uid = qEnvironmentVariable("PKEXEC_UID").toUInt(&ok);
  if (!ok || uid == 0) return std::nullopt;
  const passwd* user = getpwuid(uid);
  if (!user) return std::nullopt;
  return Invoker{uid, user->pw_gid, QString::fromLocal8Bit(user->pw_name), QString::fromLocal8Bit(user->pw_dir)};
#endif
}
}  // namespace

Command elevatedCommand(const QString& program, const QStringList& arguments,
                        bool folderWritable, const QProcessEnvironment& env) {
  if (folderWritable) return {program, arguments};
  QStringList args{QStringLiteral("env")};
  for (const char* name : {"DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                           "MARROWEN_SERVER_URL"}) {
    const QString key = QString::fromLatin1(name);
    if (env.contains(key)) args << key + QLatin1Char('=') + env.value(key);
  }
  args << program << arguments;
  return {QStringLiteral("pkexec"), args};
}

Command userCommand(const QString& program, const QStringList& arguments, const std::optional<Invoker>& invoker) {
  if (!invoker) return {program, arguments};
  return {QStringLiteral("setpriv"),
          QStringList{QStringLiteral("--reuid=%1").arg(invoker->uid), QStringLiteral("--regid=%1").arg(invoker->gid),
                      QStringLiteral("--init-groups"), QStringLiteral("env"), QStringLiteral("HOME=") + invoker->home,
                      QStringLiteral("USER=") + invoker->name, QStringLiteral("LOGNAME=") + invoker->name, program} +
              arguments};
}

bool SystemProgramStarter::start(const QString& program, const QStringList& arguments,
                                 const QString& workingDir) {
  const Command c = userCommand(program, arguments, PkexecInvoker());
  return QProcess::startDetached(c.program, c.arguments, workingDir);
}

bool SystemProgramStarter::startElevated(const QString& program, const QStringList& arguments,
                                         const QString& workingDir) {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
  // No request for rights on these systems yet: started with the user's own.
  return start(program, arguments, workingDir);
#else
  const bool writable = QFileInfo(QFileInfo(program).absolutePath()).isWritable();
  const Command c =
      elevatedCommand(program, arguments, writable, QProcessEnvironment::systemEnvironment());
  return QProcess::startDetached(c.program, c.arguments, workingDir);
#endif
}

#include "webupdate/program_starter.h"

#include <QFileInfo>
#include <QProcess>

Command ElevatedCommand(const QString& program, const QStringList& arguments,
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

bool SystemProgramStarter::start(const QString& program, const QStringList& arguments,
                                 const QString& workingDir) {
  return QProcess::startDetached(program, arguments, workingDir);
}

bool SystemProgramStarter::startElevated(const QString& program, const QStringList& arguments,
                                         const QString& workingDir) {
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
  // No request for rights on these systems yet: started with the user's own.
  return start(program, arguments, workingDir);
#else
  const bool writable = QFileInfo(QFileInfo(program).absolutePath()).isWritable();
  const Command c =
      ElevatedCommand(program, arguments, writable, QProcessEnvironment::systemEnvironment());
  return QProcess::startDetached(c.program, c.arguments, workingDir);
#endif
}

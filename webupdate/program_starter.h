#pragma once
// Starting the other program. An interface, so that tests record what would be started.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Starts `program` on its own (not waited for) in `workingDir`; false when it could
  // not be started.
  virtual bool start(const QString& program, const QStringList& arguments,
                     const QString& workingDir) = 0;
  // The same with administrator rights, asked for only when the user may not write
  // the program's folder.
  virtual bool startElevated(const QString& program, const QStringList& arguments,
                             const QString& workingDir) = 0;
};

struct Command {
  QString program;
  QStringList arguments;
  friend bool operator==(const Command&, const Command&) = default;
};

// The command that starts `program` with administrator rights: the program itself when
// its folder is writable, else through pkexec, which passes on only the display and
// server settings of `env`.
Command elevatedCommand(const QString& program, const QStringList& arguments,
                        bool folderWritable, const QProcessEnvironment& env);

// Whose rights a started program runs with, when the starter itself has administrator
// rights it was given through pkexec.
struct Invoker {
  unsigned uid = 0;
  unsigned gid = 0;
  QString name;
  QString home;
  friend bool operator==(const Invoker&, const Invoker&) = default;
};

// The command that starts `program` as the user who asked for administrator rights (so a
// program started by the updater under pkexec, the new editor, runs as that user with
// their own home and settings, not as root); the program itself without such a user.
Command userCommand(const QString& program, const QStringList& arguments, const std::optional<Invoker>& invoker);

class SystemProgramStarter final : public ProgramStarter {
 public:
  bool start(const QString& program, const QStringList& arguments,
             const QString& workingDir) override;
  bool startElevated(const QString& program, const QStringList& arguments,
                     const QString& workingDir) override;
};

#pragma once
// Starting the other program. An interface, so that tests record what would be started.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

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
Command ElevatedCommand(const QString& program, const QStringList& arguments,
                        bool folderWritable, const QProcessEnvironment& env);

class SystemProgramStarter final : public ProgramStarter {
 public:
  bool start(const QString& program, const QStringList& arguments,
             const QString& workingDir) override;
  bool startElevated(const QString& program, const QStringList& arguments,
                     const QString& workingDir) override;
};

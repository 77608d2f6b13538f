#pragma once
// Starting the other program. An interface, so that tests record what would be started.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct StartResult {
  bool started = false;
  // Why nothing was started, for the user; empty when starting just failed.
  QString refusal;
};

class ProgramStarter {
 public:
  virtual ~ProgramStarter() = default;
  // Starts `program` on its own (not waited for) in `workingDir`. With administrator
  // rights given through pkexec, it runs as the user who asked for them, or not at all.
  virtual StartResult start(const QString& program, const QStringList& arguments,
                            const QString& workingDir) = 0;
  // The same with administrator rights, asked for only when the user may not write the
  // program's folder and the system owns it.
  virtual StartResult startElevated(const QString& program, const QStringList& arguments,
                                    const QString& workingDir) = 0;
};

struct Command {
  QString program;
  QStringList arguments;
  friend bool operator==(const Command&, const Command&) = default;
};

// Started by absolute path only: a user's PATH chooses nothing that runs as root.
inline const QString kPkexec = QStringLiteral("/usr/bin/pkexec");
inline const QString kSetpriv = QStringLiteral("/usr/bin/setpriv");
inline const QString kEnv = QStringLiteral("/usr/bin/env");

// Owner and mode of a file or folder, as lstat gives them.
struct FileOwnership {
  unsigned uid = 0;
  unsigned mode = 0;  // st_mode: type and permission bits
};

// How a program in a folder that the user may not write gets administrator rights.
enum class Elevation { Direct, Pkexec, Refuse };
// Direct when the user may write the folder; through pkexec when the folder and the
// program belong to root and no one else may write them; refused otherwise (the folder
// is someone else's, or the program is missing or a link).
Elevation elevationFor(bool folderWritable, const std::optional<FileOwnership>& folder,
                       const std::optional<FileOwnership>& program);

// pkexec by its absolute path with the program and its arguments, nothing else: pkexec
// keeps the display for the program's polkit action, and no address or other setting of
// the user's environment reaches the program.
Command pkexecCommand(const QString& program, const QStringList& arguments);

// Whose rights a program started from a root process runs with.
struct Invoker {
  unsigned uid = 0;
  unsigned gid = 0;
  QString name;
  QString home;
  friend bool operator==(const Invoker&, const Invoker&) = default;
};

// The user behind pkexec: PKEXEC_UID names a uid other than 0 that has an account.
std::optional<Invoker> invokerOf(const QString& pkexecUid,
                                 const std::function<std::optional<Invoker>(unsigned)>& account);

// The command that starts `program` as `invoker`, with their own home and settings.
Command userCommand(const QString& program, const QStringList& arguments, const Invoker& invoker);

// What the system starter reads from and does to the system; tests record it instead.
class SystemAccess {
 public:
  virtual ~SystemAccess() = default;
  virtual unsigned effectiveUid() const = 0;
  virtual QString environmentValue(const char* name) const = 0;
  virtual std::optional<Invoker> account(unsigned uid) const = 0;
  virtual std::optional<FileOwnership> ownership(const QString& path) const = 0;
  virtual bool writable(const QString& folder) const = 0;
  virtual bool startDetached(const Command& command, const QString& workingDir) = 0;
};

// The system's own: getpwuid, lstat, access, QProcess::startDetached.
SystemAccess& theSystem();

class SystemProgramStarter final : public ProgramStarter {
 public:
  explicit SystemProgramStarter(SystemAccess& system = theSystem()) : system_(system) {}
  StartResult start(const QString& program, const QStringList& arguments,
                    const QString& workingDir) override;
  StartResult startElevated(const QString& program, const QStringList& arguments,
                            const QString& workingDir) override;

 private:
  SystemAccess& system_;
};

/*
 * Tests SystemProgramStarter and elevationFor through RecordingSystem, a scripted SystemAccess
 * that supplies the effective uid, the environment, accounts, file ownership and writability, and
 * records each command instead of running it. The cases cover when starting the updater needs
 * pkexec or is refused, which command pkexec receives, the message when it cannot run, and how a
 * process running as root hands the new editor back to the invoking user through setpriv.
 */
#include "webupdate/program_starter.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QList>
#include <sys/stat.h>

namespace {

// A system as the starter sees it, scripted, recording what would be started.
class RecordingSystem final : public SystemAccess {
 public:
  // The default effective uid of 1000 is an ordinary user; root cases set 0.
  unsigned euid = 1000;
  QHash<QString, QString> env;
  QHash<unsigned, Invoker> accounts;
  // Ownership is looked up by exact path, and a path missing from the hash reads as a file that
  // does not exist.
  QHash<QString, FileOwnership> files;
  bool folderWritable = false;
  bool canStart = true;  // false: as if the program to start were missing
  QList<Command> started;

  unsigned effectiveUid() const override { return euid; }
  QString environmentValue(const char* name) const override { return env.value(QString::fromLatin1(name)); }
  std::optional<Invoker> account(unsigned uid) const override {
    // An uid without an entry has no account, as an unknown PKEXEC_UID must find.
    if (!accounts.contains(uid)) return std::nullopt;
    return accounts.value(uid);
  }
  std::optional<FileOwnership> ownership(const QString& path) const override {
    if (!files.contains(path)) return std::nullopt;
    return files.value(path);
  }
  // One answer serves every path.
  bool writable(const QString&) const override { return folderWritable; }
  // The working folder is ignored, and a command is recorded only when it could start.
  bool startDetached(const Command& command, const QString&) override {
    if (!canStart) return false;
    started << command;
    return true;
  }
};

const QString kFolder = "/opt/m";
const QString kUpdater = "/opt/m/Marrowen_Win_Updater";
const QString kEditor = "/opt/m/Marrowen_Editor";
const QStringList kArgs{"/tmp/Marrowen_Editor_Update", kEditor};
// A root-owned folder and program that only the owner may write, the pair for which pkexec is
// allowed.
const FileOwnership kRootFolder{0, S_IFDIR | 0755};
const FileOwnership kRootProgram{0, S_IFREG | 0755};

}  // namespace

TEST(ProgramStarter, RightsAreAskedForOnlyForAFolderAndUpdaterThatRootAloneMayChange) {
  const FileOwnership userFolder{1000, S_IFDIR | 0755};
  const FileOwnership groupWritableFolder{0, S_IFDIR | 0775};
  const FileOwnership otherWritableProgram{0, S_IFREG | 0757};
  const FileOwnership linkProgram{0, S_IFLNK | 0777};
  const FileOwnership usersProgram{1000, S_IFREG | 0755};
  struct Case {
    const char* name;
    bool writable;
    std::optional<FileOwnership> folder, program;
    Elevation elevation;
  };
  // A writable folder owned by the user gives Direct, and a root folder with a root updater, both
  // written only by root, gives Pkexec. Another owner, group or other write bits, a link or a
  // missing updater each give Refuse.
  const Case cases[] = {
      {"the user's own folder", true, userFolder, usersProgram, Elevation::Direct},
      {"root's folder and updater", false, kRootFolder, kRootProgram, Elevation::Pkexec},
      {"another user's folder", false, FileOwnership{1001, S_IFDIR | 0755}, kRootProgram, Elevation::Refuse},
      {"a folder the group may change", false, groupWritableFolder, kRootProgram, Elevation::Refuse},
      {"an updater others may change", false, kRootFolder, otherWritableProgram, Elevation::Refuse},
      {"an updater of another user", false, kRootFolder, usersProgram, Elevation::Refuse},
      {"a link as the updater", false, kRootFolder, linkProgram, Elevation::Refuse},
      {"no updater", false, kRootFolder, std::nullopt, Elevation::Refuse},
  };
  for (const Case& c : cases) EXPECT_EQ(elevationFor(c.writable, c.folder, c.program), c.elevation) << c.name;
}

TEST(ProgramStarter, PkexecIsStartedByItsPathAndCarriesNoAddressOfTheEnvironment) {
  RecordingSystem system;
  system.files = {{kFolder, kRootFolder}, {kUpdater, kRootProgram}};
  // The environment names a server address, a user PATH and a display; the pkexec command must
  // carry none of them.
  system.env = {{"MARROWEN_SERVER_URL", "https://attacker.example.org"}, {"PATH", "/home/u/bin"},
                {"DISPLAY", ":1"}};
  SystemProgramStarter starter(system);

  const StartResult r = starter.startElevated(kUpdater, kArgs, kFolder);

  EXPECT_TRUE(r.started);
  ASSERT_EQ(system.started.size(), 1);
  // pkexec is named by its absolute path, so the PATH in the environment plays no part, and its
  // arguments are the updater followed by kArgs.
  EXPECT_EQ(system.started[0], (Command{"/usr/bin/pkexec", QStringList{kUpdater} + kArgs}));
  EXPECT_FALSE(system.started[0].arguments.join(' ').contains("attacker"));
}

TEST(ProgramStarter, PkexecThatCannotRunIsNamedInTheReason) {
  RecordingSystem system;
  system.files = {{kFolder, kRootFolder}, {kUpdater, kRootProgram}};
  // With canStart false every start fails, as if pkexec were not installed.
  system.canStart = false;
  SystemProgramStarter starter(system);

  const StartResult r = starter.startElevated(kUpdater, kArgs, kFolder);

  EXPECT_FALSE(r.started);
  // The refusal names the folder, pkexec's path and two ways to proceed.
  EXPECT_EQ(r.refusal,
            "The updater was not started: the program folder /opt/m belongs to the system, and /usr/bin/pkexec, "
            "which asks for the administrator's password, could not be run. Install it (the polkit package) or "
            "update the editor as administrator.");
}

TEST(ProgramStarter, FolderOfSomeoneElseIsRefusedWithAMessage) {
  RecordingSystem system;
  // The folder belongs to uid 1001, neither the user nor root.
  system.files = {{kFolder, FileOwnership{1001, S_IFDIR | 0755}}, {kUpdater, kRootProgram}};
  SystemProgramStarter starter(system);

  const StartResult r = starter.startElevated(kUpdater, kArgs, kFolder);

  EXPECT_FALSE(r.started);
  EXPECT_TRUE(r.refusal.startsWith("The update cannot be installed")) << r.refusal.toStdString();
  // A refusal starts nothing at all.
  EXPECT_TRUE(system.started.isEmpty());

  system.folderWritable = true;  // the user's own folder: no rights needed
  EXPECT_TRUE(starter.startElevated(kUpdater, kArgs, kFolder).started);
  // A writable folder starts the updater itself with kArgs, without pkexec.
  EXPECT_EQ(system.started, QList<Command>{(Command{kUpdater, kArgs})});
}

TEST(ProgramStarter, RootHandsTheNewEditorBackToTheUserWhoAskedOrStartsNothing) {
  // The fields give uid 1000, gid 1001, the account name and its home, which become setpriv's ids
  // and env's HOME, USER and LOGNAME.
  const Invoker ana{1000, 1001, "ana", "/home/ana"};
  struct Case {
    const char* name;
    unsigned euid;
    const char* pkexecUid;  // nullptr: not set
    QList<Command> started;
  };
  // Running as root, only a PKEXEC_UID of plain digits that names an existing non-root account
  // starts anything; unset, empty, unknown, root, trailing letters and a sign all start nothing.
  const Case cases[] = {
      {"a user starts it as themselves", 1000, nullptr, {Command{kEditor, {}}}},
      {"root, asked for by ana", 0, "1000",
       {Command{"/usr/bin/setpriv",
                {"--reuid=1000", "--regid=1001", "--init-groups", "/usr/bin/env", "HOME=/home/ana", "USER=ana",
                 "LOGNAME=ana", kEditor}}}},
      {"root without PKEXEC_UID", 0, nullptr, {}},
      {"root, PKEXEC_UID empty", 0, "", {}},
      {"root, PKEXEC_UID without an account", 0, "4242", {}},
      {"root, PKEXEC_UID of root", 0, "0", {}},
      {"root, PKEXEC_UID not a number", 0, "1000x", {}},
      {"root, PKEXEC_UID with a sign", 0, "+1000", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSystem system;
    system.euid = c.euid;
    // Root also has an account, so "0" is found and must still be refused.
    system.accounts = {{1000, ana}, {0, Invoker{0, 0, "root", "/root"}}};
    if (c.pkexecUid) system.env.insert("PKEXEC_UID", c.pkexecUid);
    SystemProgramStarter starter(system);

    const StartResult r = starter.start(kEditor, {}, kFolder);

    EXPECT_EQ(system.started, c.started);
    // The started flag matches whether a command was recorded.
    EXPECT_EQ(r.started, !c.started.isEmpty());
    if (c.started.isEmpty()) {
      // Each refusal begins with the name of the program that was not started.
      EXPECT_TRUE(r.refusal.startsWith("Marrowen_Editor was not started")) << r.refusal.toStdString();
    }
  }
}

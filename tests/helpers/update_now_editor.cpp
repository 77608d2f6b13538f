// A whole editor with its parameter panel and debug console open that chooses "Update Now"
// against a test server at once, for the test that the editor ends once the updater has
// started. It prints what it shows and what it starts; it ends with 3 if it is still
// running after 30 s.
// Arguments: program folder, server address, file of the trusted CA, update key line.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "editor/console_window.h"
#include "editor/dialogs.h"
#include "tests/helpers/saying_dialogs.h"
#include "editor/panel_window.h"
#include "editor/editor_app.h"
#include "editor/main_window.h"
#include "editor/update_check.h"
#include "editor/updater_maintenance.h"
#include "link/emulated_driver.h"
#include "webupdate/program_names.h"
#include "webupdate/program_starter.h"

namespace {
class SayingStarter final : public ProgramStarter {
 public:
  StartResult start(const QString& p, const QStringList&, const QString&) override {
    say("started " + p);
    return {true, {}};
  }
  StartResult startElevated(const QString& p, const QStringList&, const QString&) override {
    say("started elevated " + p);
    return {true, {}};
  }
};
}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 5) return 2;
  const QString folder = QString::fromLocal8Bit(argv[1]);
  ServerSettings server;
  server.baseUrl = QUrl(QString::fromLocal8Bit(argv[2]));
  server.extraCaCertificates = QSslCertificate::fromPath(QString::fromLocal8Bit(argv[3]));
  server.publicKey = QByteArray(argv[4]);

  marrowen::EmulatedFtDriver driver;
  SayingDialogs dialogs;
  SayingStarter starter;
  EditorOptions options;
  options.driver = &driver;
  options.dialogs = &dialogs;
  options.starter = &starter;
  options.webVersionCheck = false;
  EditorApp editor(options);
  editor.updateCheck().setServer(server);
  editor.updateCheck().setPaths({folder, QDir(folder).filePath(names::kEditor), QDir::tempPath()});
  editor.updaterMaintenanceWindow()->setServer(server);
  editor.updaterMaintenanceWindow()->setProgramFolder(folder);

  editor.mainWindow()->show();
  editor.panelWindow()->show();
  editor.consoleWindow()->show();
  // What Update Now runs once the check has found a newer version.
  QTimer::singleShot(0, editor.mainWindow(), [&editor] { editor.updateCheck().updateNow(); });
  QTimer::singleShot(30000, [] {
    say("still running");
    std::_Exit(3);
  });
  const int result = QApplication::exec();
  say("ended");
  return result;
}

#pragma once
// An editor's update side against a test server, in a folder of its own.
#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "editor/new_version_window.h"
#include "editor/update_check.h"
#include "editor/updater_maintenance.h"
#include "fakes.h"
#include "test_signer.h"
#include "tls_test_server.h"
#include "webupdate/program_names.h"

struct EditorUpdateFixture {
  QTemporaryDir folder;  // the editor's folder
  QTemporaryDir temp;    // the user's temporary folder
  TlsTestServer server;
  ScriptedDialogs dialogs;
  RecordingStarter starter;
  QStringList log;
  UpdaterMaintenanceWindow formUpdateUpdater{dialogs, [this](const QString& l) { log << l; }};
  UpdateCheck check{dialogs, formUpdateUpdater, starter};

  explicit EditorUpdateFixture(const ServerSettings* server_settings = nullptr) {
    ServerSettings s = server_settings ? *server_settings : server.settings();
    s.publicKey = trustedTestKey().publicKeyLine;
    formUpdateUpdater.setProgramFolder(folder.path());
    formUpdateUpdater.setServer(s);
    check.setServer(s);
    check.setPaths({folder.path(), editor(), temp.path()});
  }
  // The notice as the editor attaches it: shown for a newer version, its button starting the update.
  void attach(NewVersionWindow& notice) {
    notice.setLaunchUpdate([this] { check.launchUpdateFromNotice(); });
    check.setNotice([&notice] { return &notice; });
  }
  QString editor() const { return folder.filePath(names::kEditor); }
  QString updater() const { return folder.filePath(names::kUpdater); }
  QString updaterUpdate() const { return folder.filePath(names::kUpdaterUpdate); }
  void installUpdater(const char* version) { writeFile(updater(), versionRecordFile(version)); }
  // The server's updater with its signature for `version`.
  void serveUpdater(const QByteArray& program, const char* version) {
    server.setBody(names::kUpdaterDownloadPath, program);
    server.setBody(names::kUpdaterDownloadPath + ".minisig",
                   signWith(trustedTestKey(), program, QStringLiteral("file:Marrowen_Win_Updater version:") + version));
  }
};

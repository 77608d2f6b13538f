/*
 * Makes sure, before an update, that the editor's folder holds an updater at least as new as the
 * server's. checkUpdater asks the server for the updater's version, showing the download dialog
 * while it waits. It downloads when no updater is installed or when the server's is newer.
 * downloadUpdater fetches the signed program and installs it under the updater's name. The boolean
 * results tell the caller whether the update may go on, with messages and log lines along the way.
 */
#include "editor/updater_maintenance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "core/version_text.h"
#include "editor/dialogs.h"
#include "editor/update_check.h"
#include "webupdate/program_file.h"
#include "webupdate/program_names.h"
#include "webupdate/signed_download.h"
#include "webupdate/staged_file.h"

UpdaterMaintenanceWindow::UpdaterMaintenanceWindow(Dialogs& dialogs, Log log, QWidget* parent)
    : QWidget(parent),
      dialogs_(dialogs),
      log_(std::move(log)),
      folder_(QCoreApplication::applicationDirPath()),
      client_(std::make_unique<HttpsClient>(ServerSettings::forThisBuild(editorUserAgent()))) {
  setObjectName(QStringLiteral("formUpdateUpdater"));
  setWindowTitle(QStringLiteral("UpdateUpdater"));
  setWindowFlag(Qt::Window);
}

UpdaterMaintenanceWindow::~UpdaterMaintenanceWindow() = default;

void UpdaterMaintenanceWindow::setServer(ServerSettings server) {
  client_ = std::make_unique<HttpsClient>(std::move(server));
}

DownloadDialog& UpdaterMaintenanceWindow::downloadDialog() {
  // Made on first use and kept for the window's life, so every request reuses the same dialog.
  if (!downloadDialog_) downloadDialog_ = std::make_unique<DownloadDialog>();
  return *downloadDialog_;
}

HttpsClient& UpdaterMaintenanceWindow::client() {
  // Each call re-attaches the dialog, so every request made through client() shows it while
  // waiting.
  client_->setWait(&downloadDialog());
  return *client_;
}

QString UpdaterMaintenanceWindow::path(const QString& name) const { return QDir(folder_).filePath(name); }

void UpdaterMaintenanceWindow::netRequestCompleted(const HttpReply& reply) {
  if (reply.status == 200) {
    serverUpdaterVersion = QString::fromUtf8(reply.body);
    log_(QStringLiteral("updater version on server: ") + serverUpdaterVersion);
  } else {
    dialogs_.message(QStringLiteral("Error: ") + reply.statusText);
  }
}

bool UpdaterMaintenanceWindow::checkUpdater() {
  const HttpReply reply = client().get(names::kUpdaterVersionPath, kMaxVersionTextSize,
                                      QStringLiteral("Asking the update server for the updater's version..."));
  // A cancel returns false so that the caller stops; the reply is not looked at any further.
  if (reply.cancelled) {
    dialogs_.message(kUpdateCancelled);
    return false;
  }
  if (!reply.replied) {
    dialogs_.message(reply.error);
    return false;
  }
  netRequestCompleted(reply);

  // path joins the name to folder_, which setProgramFolder can change from the running program's
  // folder.
  const QString installed = path(names::kUpdater);
  if (!QFile::exists(installed)) {
    log_(QStringLiteral("Local updater not found, proceed with download..."));
    return downloadUpdater();
  }
  log_(QStringLiteral("local updater exists, check version..."));
  const marrowen::FileVersion fileVersion = readFileVersion(installed);
  localUpdaterVersion = QString::fromStdString(marrowen::majorMinorText(fileVersion));
  log_(QStringLiteral("currentUpdaterVersion: ") + localUpdaterVersion);

  // The log shows both versions without their points, as it always has; they are
  // compared by their parts below.
  log_(QString::fromStdString(marrowen::withoutDots(serverUpdaterVersion.toStdString())));
  log_(QString::fromStdString(marrowen::withoutDots(localUpdaterVersion.toStdString())));
  // An updater without a readable version is not taken for the newest one.
  if (fileVersion == marrowen::kUnreadableFileVersion) {
    dialogs_.message(QStringLiteral("The installed updater's version cannot be read."));
    return false;
  }
  const marrowen::VersionComparison c =
      marrowen::compareVersions(serverUpdaterVersion.toStdString(), localUpdaterVersion.toStdString());
  if (!c.order) {
    dialogs_.message(QString::fromStdString(c.error));
    return false;
  }
  if (c.newer()) {
    log_(QStringLiteral("New version of the updater found on server, downloading the new updater..."));
    return downloadUpdater();
  }
  // The server's version is the same or older: the installed updater is kept.
  return true;
}

bool UpdaterMaintenanceWindow::downloadUpdater() {
  const QString installed = path(names::kUpdater);
  VerifiedDownload got =
      downloadSignedProgram(client(), names::kUpdaterDownloadPath, folder_, installedVersion(installed));
  if (got.cancelled) {
    log_(QStringLiteral("updater download cancelled"));
    dialogs_.message(kUpdateCancelled);
    return false;
  }
  // A failed download still returns true after its message, so the update goes on with whatever
  // updater is already in place.
  if (!got.file) {
    dialogs_.message(QStringLiteral("Download failed: ") + got.error);
    return true;
  }
  // This message appears before installAs runs, so it is shown even when the install then fails.
  dialogs_.message(QStringLiteral("New updater downloaded! Click OK to proceed with the update."));
  // The new updater takes the installed one's place; the update itself starts it once.
  const QString error = got.file->installAs(names::kUpdater);
  // An install failure is reported but still returns true, like a failed download.
  if (!error.isEmpty()) dialogs_.message(QStringLiteral("Install failed: ") + error);
  return true;
}

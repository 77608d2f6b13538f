/*
 * Checks once, when a one-second timer fires, whether the server has a newer editor than the
 * running one. It updates the menu text and enablement through menuChanged and can show a notice.
 * The request runs asynchronously, and its reply reaches versionReplyArrived only while this
 * object still exists; checkEnded follows each reply that arrives. Updating goes through
 * updatesSetUp, a confirmation, the updater maintenance check and an elevated start of the
 * updater. closeEditor is emitted only when that start succeeds.
 */
#include "editor/update_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include "build_version.h"
#include "core/version_text.h"
#include "editor/dialogs.h"
#include "editor/new_version_window.h"
#include "editor/updater_maintenance.h"
#include "webupdate/program_names.h"
#include "webupdate/program_starter.h"
#include "webupdate/signed_download.h"

QString editorVersionText() {
  const auto v = marrowen::parseFileVersion(marrowen::kEditorFileVersion);
  return v ? QString::fromStdString(marrowen::majorMinorText(*v)) : QString();
}

QByteArray editorUserAgent() {
  return QByteArray("Marrowen_Editor/") + marrowen::kEditorFileVersion;
}

UpdatePaths UpdatePaths::ofRunningEditor() {
  // The canonical path resolves symbolic links; when it cannot be resolved, the plain temp path is
  // used.
  QString temp = QFileInfo(QDir::tempPath()).canonicalFilePath();
  if (temp.isEmpty()) temp = QDir::tempPath();
  return {QCoreApplication::applicationDirPath(), QCoreApplication::applicationFilePath(), temp};
}

UpdateCheck::UpdateCheck(Dialogs& dialogs, UpdaterMaintenanceWindow& formUpdateUpdater,
                         ProgramStarter& starter, QObject* parent)
    : QObject(parent),
      editorVersion(editorVersionText()),
      TimerCheckWebVersion(new QTimer(this)),
      dialogs_(dialogs),
      updaterMaintenanceWindow_(formUpdateUpdater),
      starter_(starter),
      client_(std::make_unique<HttpsClient>(ServerSettings::forThisBuild(editorUserAgent()))),
      paths_(UpdatePaths::ofRunningEditor()) {
  TimerCheckWebVersion->setInterval(1000);
  connect(TimerCheckWebVersion, &QTimer::timeout, this,
          &UpdateCheck::checkNewestVersion);
}

UpdateCheck::~UpdateCheck() = default;

void UpdateCheck::setServer(ServerSettings server) {
  client_ = std::make_unique<HttpsClient>(std::move(server));
}

const ServerSettings& UpdateCheck::server() const { return client_->settings(); }

void UpdateCheck::start() {
  // Without a server there is nothing to ask and nothing to show but this.
  if (!client_->settings().hasServer()) {
    newAppVersionText_ = QStringLiteral("The update check is not set up");
    updateNowEnabled_ = false;
    emit menuChanged();
    return;
  }
  TimerCheckWebVersion->start();
}

void UpdateCheck::webRequestCompleted(const HttpReply& reply) {
  if (reply.status == 200)
    serverEditorVersion = QString::fromUtf8(reply.body);
  else
    dialogs_.message(QStringLiteral("Error: ") + reply.statusText);
}

void UpdateCheck::checkNewestVersion() {
  // A QTimer repeats by default; stopping it here makes the check run only once per start().
  TimerCheckWebVersion->stop();
  if (!client_->settings().hasServer()) return;
  removeStaleDownloads(paths_.programFolder);
  // The window keeps taking input while the request runs; it ends by its deadline.
  const QPointer<UpdateCheck> self(this);
  client_->getAsync(names::kEditorVersionPath, kMaxVersionTextSize, [self](const HttpReply& reply) {
    if (self) self->versionReplyArrived(reply);
  });
}

void UpdateCheck::versionReplyArrived(const HttpReply& reply) {
  showVersionReply(reply);
  emit checkEnded();
}

void UpdateCheck::showVersionReply(const HttpReply& reply) {
  // No reply at all: the client's error text is shown and the menu stays as it was.
  if (!reply.replied) {
    dialogs_.message(reply.error);
    return;
  }
  webRequestCompleted(reply);

  // The server's text goes first, so newer() means the server's version is above the running one;
  // an empty order means the comparison failed, and error says why.
  const marrowen::VersionComparison c =
      marrowen::compareVersions(serverEditorVersion.toStdString(), editorVersion.toStdString());
  if (!c.order) {
    dialogs_.message(QString::fromStdString(c.error));
    return;
  }
  if (c.newer()) {
    newAppVersionText_ += QLatin1Char(' ') + serverEditorVersion;
    updateNowEnabled_ = true;
    emit menuChanged();
    // The notice is built only here, through the setNotice callback, and only when the user
    // setting allows it.
    if (showUpdateMessage_ && notice_) {
      if (NewVersionWindow* notice = notice_()) notice->show();
    }
  } else {
    newAppVersionText_ = QStringLiteral("No update available");
    updateNowEnabled_ = false;
    emit menuChanged();
  }
}

bool UpdateCheck::updatesSetUp() {
  if (client_->settings().canInstall()) return true;
  dialogs_.message(QStringLiteral("Updates are not set up for this build."));
  return false;
}

void UpdateCheck::launchUpdateFromNotice() {
  if (!updatesSetUp()) return;
  // updateNow runs updatesSetUp and checkUpdater again after its confirmation, so on this path the
  // server is asked about the updater twice.
  if (!updaterMaintenanceWindow_.checkUpdater()) return;
  updateNow();
}

void UpdateCheck::updateNow() {
  if (!updatesSetUp()) return;
  if (!dialogs_.confirm(QStringLiteral(
          "This action will update the Marrowen Editor to the latest version. Do you want to "
          "continue?")))
    return;
  if (!updaterMaintenanceWindow_.checkUpdater()) return;
  // The updater gets two arguments: the update's path in the temp folder and the running editor's
  // path.
  const StartResult started = startUpdater(QDir(paths_.programFolder).filePath(names::kUpdater),
                                           QDir(paths_.tempFolder).filePath(names::kEditorUpdate), paths_.editorPath);
  // Without a running updater nothing will replace the editor: it stays open.
  if (!started.started) return;
  emit closeEditor();
}

StartResult UpdateCheck::startUpdater(const QString& updaterPath, const QString& updatePath,
                                      const QString& editorPath) {
  // The updater works in its own folder, the editor's.
  const StartResult started =
      starter_.startElevated(updaterPath, {updatePath, editorPath}, QFileInfo(updaterPath).absolutePath());
  if (started.started) return started;
  // The starter's refusal text is shown when it gives one; otherwise a general request to run as
  // administrator.
  dialogs_.message((started.refusal.isEmpty()
                        ? QStringLiteral("Failed to launch updater. Please run as administrator.")
                        : started.refusal) +
                   QStringLiteral(" The editor stays open."));
  return started;
}

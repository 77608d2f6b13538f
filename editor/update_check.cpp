#include "editor/update_check.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "build_version.h"
#include "core/version_text.h"
#include "editor/dialogs.h"
#include "editor/new_version_window.h"
#include "editor/updater_maintenance.h"
#include "webupdate/program_names.h"
#include "webupdate/program_starter.h"

QString editorVersionText() {
  const auto v = marrowen::parseFileVersion(marrowen::kEditorFileVersion);
  return v ? QString::fromStdString(marrowen::majorMinorText(*v)) : QString();
}

QByteArray editorUserAgent() {
  return QByteArray("Marrowen_Editor/") + marrowen::kEditorFileVersion;
}

UpdatePaths UpdatePaths::ofRunningEditor() {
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
      client_(std::make_unique<HttpsClient>(ServerSettings::fromEnvironment(editorUserAgent()))),
      paths_(UpdatePaths::ofRunningEditor()) {
  TimerCheckWebVersion->setInterval(1000);
  connect(TimerCheckWebVersion, &QTimer::timeout, this,
          &UpdateCheck::checkmostrecentversiononwebsite);
}

UpdateCheck::~UpdateCheck() = default;

void UpdateCheck::setServer(ServerSettings server) {
  client_ = std::make_unique<HttpsClient>(std::move(server));
}

void UpdateCheck::setNotice(NewVersionWindow* notice) {
  notice_ = notice;
  if (notice) notice->setLaunchUpdate([this] { launchUpdateFromNotice(); });
}

void UpdateCheck::start() { TimerCheckWebVersion->start(); }

void UpdateCheck::webRequestCompleted(const HttpReply& reply) {
  if (reply.status == 200)
    ServerEditorVersion = QString::fromUtf8(reply.body);
  else
    dialogs_.message(QStringLiteral("Error: ") + reply.statusText);
}

void UpdateCheck::checkmostrecentversiononwebsite() {
  TimerCheckWebVersion->stop();
  const HttpReply reply = client_->get(names::kEditorVersionPath);
  if (!reply.replied) {
    dialogs_.message(reply.error);
    return;
  }
  webRequestCompleted(reply);

  const auto server = marrowen::versionNumberOf(ServerEditorVersion.toStdString());
  const auto local = marrowen::versionNumberOf(editorVersion.toStdString());
  for (const auto* n : {&server, &local}) {
    if (!n->value) {
      dialogs_.message(QString::fromStdString(n->errorText()));
      return;
    }
  }
  if (*server.value > *local.value) {
    newAppVersionText_ += QLatin1Char(' ') + ServerEditorVersion;
    updateNowEnabled_ = true;
    emit menuChanged();
    if (showUpdateMessage_ && notice_) notice_->show();
  } else {
    newAppVersionText_ = QStringLiteral("No update available");
    updateNowEnabled_ = false;
    emit menuChanged();
  }
}

void UpdateCheck::launchUpdateFromNotice() {
  if (!updaterMaintenanceWindow_.checkUpdater()) return;
  updateNow();
}

void UpdateCheck::updateNow() {
  if (!dialogs_.confirm(QStringLiteral(
          "This action will update the Marrowen Editor to the latest version. Do you want to "
          "continue?")))
    return;
  if (!updaterMaintenanceWindow_.checkUpdater()) return;
  startUpdater(QDir(paths_.programFolder).filePath(names::kUpdater),
               QDir(paths_.tempFolder).filePath(names::kEditorUpdate), paths_.editorPath);
  emit closeEditor();
}

bool UpdateCheck::startUpdater(const QString& updaterPath, const QString& updatePath,
                               const QString& editorPath) {
  // The updater works in its own folder, the editor's.
  if (starter_.startElevated(updaterPath, {updatePath, editorPath},
                             QFileInfo(updaterPath).absolutePath()))
    return true;
  dialogs_.message(QStringLiteral("Failed to launch updater. Please run as administrator."));
  return false;
}

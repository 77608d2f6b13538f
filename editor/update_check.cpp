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

QString EditorVersionText() {
  const auto v = marrowen::ParseFileVersion(marrowen::kEditorFileVersion);
  return v ? QString::fromStdString(marrowen::MajorMinorText(*v)) : QString();
}

QByteArray EditorUserAgent() {
  return QByteArray("Marrowen_Editor/") + marrowen::kEditorFileVersion;
}

UpdatePaths UpdatePaths::OfRunningEditor() {
  QString temp = QFileInfo(QDir::tempPath()).canonicalFilePath();
  if (temp.isEmpty()) temp = QDir::tempPath();
  return {QCoreApplication::applicationDirPath(), QCoreApplication::applicationFilePath(), temp};
}

UpdateCheck::UpdateCheck(Dialogs& dialogs, TformUpdateUpdater& formUpdateUpdater,
                         ProgramStarter& starter, QObject* parent)
    : QObject(parent),
      EditorVersion(EditorVersionText()),
      TimerCheckWebVersion(new QTimer(this)),
      dialogs_(dialogs),
      formUpdateUpdater_(formUpdateUpdater),
      starter_(starter),
      client_(std::make_unique<HttpsClient>(ServerSettings::FromEnvironment(EditorUserAgent()))),
      paths_(UpdatePaths::OfRunningEditor()) {
  TimerCheckWebVersion->setInterval(1000);
  connect(TimerCheckWebVersion, &QTimer::timeout, this,
          &UpdateCheck::checkmostrecentversiononwebsite);
}

UpdateCheck::~UpdateCheck() = default;

void UpdateCheck::setServer(ServerSettings server) {
  client_ = std::make_unique<HttpsClient>(std::move(server));
}

void UpdateCheck::setNotice(TformNewVersionMsg* notice) {
  notice_ = notice;
  if (notice) notice->setLaunchUpdate([this] { LaunchUpdateFromNotice(); });
}

void UpdateCheck::start() { TimerCheckWebVersion->start(); }

void UpdateCheck::WebRequestCompleted(const HttpReply& reply) {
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
  WebRequestCompleted(reply);

  const auto server = marrowen::VersionNumberOf(ServerEditorVersion.toStdString());
  const auto local = marrowen::VersionNumberOf(EditorVersion.toStdString());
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

void UpdateCheck::LaunchUpdateFromNotice() {
  if (!formUpdateUpdater_.CheckUpdater()) return;
  UpdateNow();
}

void UpdateCheck::UpdateNow() {
  if (!dialogs_.confirm(QStringLiteral(
          "This action will update the Marrowen Editor to the latest version. Do you want to "
          "continue?")))
    return;
  if (!formUpdateUpdater_.CheckUpdater()) return;
  StartUpdater(QDir(paths_.programFolder).filePath(names::kUpdater),
               QDir(paths_.tempFolder).filePath(names::kEditorUpdate), paths_.editorPath);
  emit closeEditor();
}

bool UpdateCheck::StartUpdater(const QString& updaterPath, const QString& updatePath,
                               const QString& editorPath) {
  // The updater works in its own folder, the editor's.
  if (starter_.startElevated(updaterPath, {updatePath, editorPath},
                             QFileInfo(updaterPath).absolutePath()))
    return true;
  dialogs_.message(QStringLiteral("Failed to launch updater. Please run as administrator."));
  return false;
}

#include "updater/updater_window.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QVBoxLayout>

#include "webupdate/program_names.h"
#include "webupdate/signed_download.h"

UpdaterWindow::UpdaterWindow(const QString& folder, ServerSettings server, ShowMessage showMessage,
                     ProgramStarter& starter, QWidget* parent)
    : QWidget(parent),
      folder_(folder),
      server_(std::move(server)),
      showMessage_(std::move(showMessage)),
      starter_(starter) {
  setObjectName(QStringLiteral("updaterWindow"));
  setWindowTitle(QStringLiteral("Form1"));
  statusLabel = new QLabel(QStringLiteral("Updater"), this);
  statusLabel->setObjectName(QStringLiteral("statusLabel"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(statusLabel);
  resize(240, 80);
  downloadDialog = new DownloadDialog(this);
  server_.setWait(downloadDialog);
}

UpdaterWindow::~UpdaterWindow() = default;

QString UpdaterWindow::path(const QString& name) const { return QDir(folder_).filePath(name); }

void UpdaterWindow::runUpdate() {
  if (!server_.settings().canInstall()) {
    showMessage_(QStringLiteral("Updates are not set up for this build."));
    return;
  }
  QLockFile lock(path(names::kUpdaterLock));
  if (!lock.tryLock(lockWaitMs_)) {
    showMessage_(QStringLiteral("Another update is already running."));
    emit finished();
    return;
  }
  downloadEditorUpdate();
}

void UpdaterWindow::downloadEditorUpdate() {
  VerifiedDownload got = downloadSignedProgram(server_, names::kEditorDownloadPath, folder_,
                                               installedVersion(path(names::kEditor)));
  if (got.cancelled) {
    // The player stopped the update: the editor they had comes back, unchanged.
    showMessage_(QStringLiteral("The update was cancelled; the installed editor is unchanged."));
    startEditor();
    emit finished();
    return;
  }
  if (!got.file) {
    // The installed editor stays as it is; the window stays open until the user closes it.
    showMessage_(QStringLiteral("Download failed: ") + got.error);
    return;
  }
  download_ = std::move(got.file);
  showMessage_(QStringLiteral("Update downloaded! Click OK to install."));
  installEditorUpdate();
}

void UpdaterWindow::installEditorUpdate() {
  if (!download_) return;
  const QString editor = path(names::kEditor);
  const QFileInfo before(editor);
  if (!before.exists() && !before.isSymLink()) showMessage_(QStringLiteral("File not found"));
  // One rename: the editor's name always holds a whole program, the old or the new one.
  const QString error = download_->installAs(names::kEditor);
  download_.reset();
  if (!error.isEmpty()) showMessage_(QStringLiteral("Install failed: ") + error);
  // After a failed rename the old editor runs again.
  startEditor();
  emit finished();
}

void UpdaterWindow::startEditor() {
  // Never a link or anything but a file.
  const QString editor = path(names::kEditor);
  const QFileInfo installed(editor);
  if (!installed.isFile() || installed.isSymLink()) return;
  const StartResult started = starter_.start(editor, {}, folder_);
  if (!started.started && !started.refusal.isEmpty()) showMessage_(started.refusal);
}

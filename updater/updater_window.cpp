#include "updater/updater_window.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QVBoxLayout>

#include "webupdate/program_file.h"
#include "webupdate/program_names.h"

UpdaterWindow::UpdaterWindow(const QString& folder, ServerSettings server, ShowMessage showMessage,
                     ProgramStarter& starter, QWidget* parent)
    : QWidget(parent),
      folder_(folder),
      NetHTTPClient1(std::move(server)),
      showMessage_(std::move(showMessage)),
      starter_(starter) {
  setObjectName(QStringLiteral("mainForm"));
  setWindowTitle(QStringLiteral("Form1"));
  Label1 = new QLabel(QStringLiteral("Updater"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  resize(240, 80);
}

QString UpdaterWindow::path(const QString& name) const { return QDir(folder_).filePath(name); }

void UpdaterWindow::formCreate() {
  QLockFile lock(path(names::kUpdaterLock));
  if (!lock.tryLock(lockWaitMs_)) {
    showMessage_(QStringLiteral("Another update is already running."));
    emit finished();
    return;
  }
  downloadEditorUpdate();
}

void UpdaterWindow::downloadEditorUpdate() {
  const DownloadResult r =
      NetHTTPClient1.downloadProgram(names::kEditorDownloadPath, path(names::kEditorUpdate));
  if (!r.ok) {
    // The installed editor stays as it is; the window stays open until the user closes it.
    showMessage_(QStringLiteral("Download failed: ") + r.error);
    return;
  }
  showMessage_(QStringLiteral("Update downloaded! Click OK to install."));
  installEditorUpdate();
}

void UpdaterWindow::installEditorUpdate() {
  const QString editor = path(names::kEditor);
  if (!QFile::exists(editor)) showMessage_(QStringLiteral("File not found"));
  // One rename: the editor's name always holds a whole program, the old or the new one.
  const QString error = replaceFile(path(names::kEditorUpdate), editor);
  if (!error.isEmpty()) showMessage_(QStringLiteral("Install failed: ") + error);
  // After a failed rename the old editor runs again.
  if (QFileInfo(editor).isFile()) starter_.start(editor, {}, folder_);
  emit finished();
}

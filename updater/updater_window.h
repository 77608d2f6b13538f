#pragma once
// The updater's one window: downloads the new editor into the editor's folder, checks its
// signature, puts it in place of the installed editor and starts it.
#include <QLabel>
#include <QWidget>
#include <functional>
#include <memory>

#include "webupdate/download_dialog.h"
#include "webupdate/https_client.h"
#include "webupdate/program_starter.h"

class StagedFile;

class UpdaterWindow : public QWidget {
  Q_OBJECT
 public:
  using ShowMessage = std::function<void(const QString&)>;

  // `folder`: the editor's folder, where every file is read and written.
  UpdaterWindow(const QString& folder, ServerSettings server, ShowMessage showMessage,
            ProgramStarter& starter, QWidget* parent = nullptr);
  ~UpdaterWindow() override;

  // How long a second updater waits for the first before it gives up.
  void setLockWaitMs(int ms) { lockWaitMs_ = ms; }

  // The updater's one job, run once the window is shown: download, check, install and
  // start the new editor.
  void runUpdate();

 signals:
  // The job is done; the program ends.
  void finished();

 private:
  void downloadEditorUpdate();
  void installEditorUpdate();
  QString path(const QString& name) const;
  // Starts the editor in the folder again, when what is there is a program file.
  void startEditor();

  QString folder_;
  HttpsClient server_;
  QLabel* statusLabel = nullptr;
  // Shown while the download runs, with Cancel.
  DownloadDialog* downloadDialog = nullptr;
  ShowMessage showMessage_;
  ProgramStarter& starter_;
  int lockWaitMs_ = 3000;
  // The checked download, until it is installed.
  std::unique_ptr<StagedFile> download_;
};

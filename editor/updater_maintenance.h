#pragma once
// Before an update the editor makes sure that an updater is installed and that it is not
// older than the server's; a newer one is downloaded and takes the installed one's place.
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

#include "webupdate/download_dialog.h"
#include "webupdate/https_client.h"

class Dialogs;

// What the player is told when they cancel a transfer of the update.
inline const QString kUpdateCancelled = QStringLiteral("The update was cancelled; nothing was changed.");

class UpdaterMaintenanceWindow : public QWidget {
  Q_OBJECT
 public:
  using Log = std::function<void(const QString&)>;

  // Never shown. Uses the server of ServerSettings::forThisBuild and the folder of the
  // running program until told otherwise.
  UpdaterMaintenanceWindow(Dialogs& dialogs, Log log, QWidget* parent = nullptr);
  ~UpdaterMaintenanceWindow() override;

  void setServer(ServerSettings server);
  // The editor's folder, where the updater is installed.
  void setProgramFolder(const QString& folder) { folder_ = folder; }

  // Checks and, when needed, refreshes the updater. False when the check stopped with an
  // error; the update must not go on then.
  bool checkUpdater();
  void netRequestCompleted(const HttpReply& reply);
  // Downloads the server's updater and, once its signature is checked, puts it in place of
  // the installed one. False when the player cancelled: the update must not go on then.
  bool downloadUpdater();
  // Shown while a request of the check runs; made when first needed.
  DownloadDialog& downloadDialog();

  QString serverUpdaterVersion;
  QString localUpdaterVersion;

 private:
  QString path(const QString& name) const;
  // The client, waiting through the download dialog.
  HttpsClient& client();

  Dialogs& dialogs_;
  Log log_;
  QString folder_;
  std::unique_ptr<DownloadDialog> downloadDialog_;
  std::unique_ptr<HttpsClient> client_;
};

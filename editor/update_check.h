#pragma once
// Once per start the editor asks the server for the newest editor version, shows the
// result in its menu and offers the update, which the updater program carries out.
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

#include "webupdate/https_client.h"
#include "webupdate/program_starter.h"

class Dialogs;
class NewVersionWindow;
class UpdaterMaintenanceWindow;

// "1.5" for file version 1.5.0.0; empty when the build carries no valid version.
QString editorVersionText();
QByteArray editorUserAgent();

struct UpdatePaths {
  QString programFolder;  // the running editor's folder
  QString editorPath;     // the running editor's file
  QString tempFolder;     // the user's temporary folder
  static UpdatePaths ofRunningEditor();
};

class UpdateCheck : public QObject {
  Q_OBJECT
 public:
  UpdateCheck(Dialogs& dialogs, UpdaterMaintenanceWindow& formUpdateUpdater, ProgramStarter& starter,
              QObject* parent = nullptr);
  ~UpdateCheck() override;

  void setServer(ServerSettings server);
  // The server the editor asks (none in a build without one).
  const ServerSettings& server() const;
  void setPaths(UpdatePaths paths) { paths_ = std::move(paths); }
  void setShowUpdateMessage(bool show) { showUpdateMessage_ = show; }
  // Gives the notice shown when a newer version is found; it is asked for only then, so
  // that a start without news makes no notice. Its button runs launchUpdateFromNotice.
  void setNotice(std::function<NewVersionWindow*()> notice) { notice_ = std::move(notice); }

  // Starts the check's timer; the check runs once when it fires. Without a server
  // nothing runs and the menu says that the check is not set up.
  void start();
  // Sends the request and returns; the answer is handled when it arrives (checkEnded).
  void checkNewestVersion();
  void versionReplyArrived(const HttpReply& reply);
  void webRequestCompleted(const HttpReply& reply);

  // The notice's "Update Now": the updater check first, then updateNow.
  void launchUpdateFromNotice();
  // "Update Now" in the menu: refreshes the updater when the server has a newer one, then
  // starts it.
  void updateNow();
  StartResult startUpdater(const QString& updaterPath, const QString& updatePath,
                           const QString& editorPath);

  // What the menu items newVersionAction and updateNowAction show.
  QString newAppVersionText() const { return newAppVersionText_; }
  bool updateNowEnabled() const { return updateNowEnabled_; }

  QString editorVersion;
  QString serverEditorVersion;
  QTimer* TimerCheckWebVersion = nullptr;

 signals:
  void menuChanged();
  // The version request has ended, with an answer or without.
  void checkEnded();
  // The updater has been started: the editor closes.
  void closeEditor();

 private:
  // False, after telling the user, when this build has no server or no update key.
  bool updatesSetUp();
  void showVersionReply(const HttpReply& reply);

  Dialogs& dialogs_;
  UpdaterMaintenanceWindow& updaterMaintenanceWindow_;
  ProgramStarter& starter_;
  std::unique_ptr<HttpsClient> client_;
  UpdatePaths paths_;
  bool showUpdateMessage_ = true;
  std::function<NewVersionWindow*()> notice_;
  QString newAppVersionText_ = QStringLiteral("New version available:");
  bool updateNowEnabled_ = false;
};

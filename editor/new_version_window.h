#pragma once
// The notice that a newer editor is available, with the way to update at once and the
// choice not to be told at start-up again.
#include <QDialog>
#include <functional>

class Dialogs;
class QCheckBox;
class QLabel;
class QPushButton;

class NewVersionWindow : public QDialog {
  Q_OBJECT
 public:
  using Log = std::function<void(const QString&)>;

  NewVersionWindow(Dialogs& dialogs, Log log, QWidget* parent = nullptr);

  // What "Update Now" runs.
  void setLaunchUpdate(std::function<void()> launch) { launch_ = std::move(launch); }
  // The folder of "ShowMessageVersionAtStartup.txt".
  void setSettingsFolder(const QString& folder) { settingsFolder_ = folder; }

 private slots:
  void launchUpdateClicked();
  void dontShowAgainToggled(bool checked);

 private:
  QLabel* noticeLabel = nullptr;
  QPushButton* launchUpdateButton = nullptr;
  QCheckBox* dontShowAgainBox = nullptr;

  Dialogs& dialogs_;
  Log log_;
  std::function<void()> launch_;
  QString settingsFolder_;
};

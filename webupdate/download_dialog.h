#pragma once
// The wait of a window for a request of its own: a modal dialog with what is fetched, the
// bytes so far, the rate and Cancel. Its event loop keeps every window painting and the
// dialog answering input however long the server stalls.
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

#include "webupdate/https_client.h"

class QEventLoop;
class QLabel;
class QProgressBar;
class QPushButton;

class DownloadDialog final : public QDialog, public TransferWait {
  Q_OBJECT
 public:
  explicit DownloadDialog(QWidget* parent = nullptr);

  void wait(const QString& what, const std::function<void()>& cancel) override;
  void progress(qint64 received, qint64 total) override;
  void end() override;

  // "120.0 KiB of 1.5 MiB, 40.0 KiB/s": what the dialog shows for these numbers.
  static QString progressText(qint64 received, qint64 total, qint64 elapsedMs);

 protected:
  void reject() override;  // Cancel, Escape and the window's close button

 private:
  void refresh();

  QLabel* what_ = nullptr;
  QLabel* bytes_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QTimer refreshTimer_;
  QElapsedTimer elapsed_;
  std::function<void()> cancel_;
  qint64 received_ = 0;
  qint64 total_ = -1;
  QEventLoop* loop_ = nullptr;  // while a request is waited for
};

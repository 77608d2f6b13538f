#include "webupdate/download_dialog.h"

#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
QString sizeText(qint64 bytes) {
  if (bytes < 1024) return QStringLiteral("%1 bytes").arg(bytes);
  if (bytes < 1024 * 1024) return QStringLiteral("%1 KiB").arg(bytes / 1024.0, 0, 'f', 1);
  return QStringLiteral("%1 MiB").arg(bytes / (1024.0 * 1024.0), 0, 'f', 1);
}
}  // namespace

DownloadDialog::DownloadDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("downloadDialog"));
  setWindowTitle(QStringLiteral("Downloading"));
  setWindowModality(Qt::ApplicationModal);
  what_ = new QLabel(this);
  what_->setObjectName(QStringLiteral("downloadWhat"));
  bytes_ = new QLabel(this);
  bytes_->setObjectName(QStringLiteral("downloadBytes"));
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("downloadBar"));
  cancelButton_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton_->setObjectName(QStringLiteral("btnCancelDownload"));
  connect(cancelButton_, &QPushButton::clicked, this, &DownloadDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(what_);
  layout->addWidget(bar_);
  layout->addWidget(bytes_);
  layout->addWidget(cancelButton_, 0, Qt::AlignRight);
  resize(360, 120);
  // The rate falls while a server stalls; the text follows it between pieces too.
  refreshTimer_.setInterval(250);
  connect(&refreshTimer_, &QTimer::timeout, this, &DownloadDialog::refresh);
}

QString DownloadDialog::progressText(qint64 received, qint64 total, qint64 elapsedMs) {
  QString text = sizeText(received);
  if (total >= 0) text += QStringLiteral(" of ") + sizeText(total);
  const qint64 rate = elapsedMs > 0 ? received * 1000 / elapsedMs : 0;
  return text + QStringLiteral(", ") + sizeText(rate) + QStringLiteral("/s");
}

void DownloadDialog::wait(const QString& what, const std::function<void()>& cancel) {
  what_->setText(what.isEmpty() ? QStringLiteral("Waiting for the update server...") : what);
  cancel_ = cancel;
  cancelButton_->setEnabled(true);
  received_ = 0;
  total_ = -1;
  bar_->setRange(0, 0);  // busy until a size is announced
  elapsed_.start();
  refresh();
  refreshTimer_.start();
  // Modal by its window modality; the loop below answers input, the other windows wait.
  if (!isVisible()) show();
  raise();
  QEventLoop loop;
  loop_ = &loop;
  loop.exec();
  loop_ = nullptr;
  refreshTimer_.stop();
  cancel_ = nullptr;
  // The requests of one update follow each other at once: the dialog stays up between them
  // and goes when the next event loop finds no request waiting.
  QTimer::singleShot(0, this, [this] {
    if (!loop_) hide();
  });
}

void DownloadDialog::progress(qint64 received, qint64 total) {
  received_ = received;
  total_ = total;
  refresh();
}

void DownloadDialog::end() {
  if (loop_) loop_->quit();
}

void DownloadDialog::reject() {
  // While a request waits, the dialog goes only with its end, which cancelling brings at
  // once; between requests it closes like any dialog.
  if (!loop_) {
    QDialog::reject();
    return;
  }
  if (cancel_) {
    cancelButton_->setEnabled(false);
    what_->setText(QStringLiteral("Cancelling..."));
    const std::function<void()> cancel = cancel_;
    cancel();
  }
}

void DownloadDialog::refresh() {
  if (total_ > 0) {
    // Kilobytes keep the range within int for the largest program.
    bar_->setRange(0, static_cast<int>((total_ + 1023) / 1024));
    bar_->setValue(static_cast<int>(std::min(received_, total_) / 1024));
  }
  bytes_->setText(progressText(received_, total_, elapsed_.isValid() ? elapsed_.elapsed() : 0));
}

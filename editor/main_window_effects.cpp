// The effect list and the algorithm upload.
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <algorithm>
#include <string>

#include "core/algorithm_catalogue.h"
#include "editor/algorithm_image.h"
#include "editor/dialogs.h"
#include "editor/editor_app.h"
#include "editor/panel_window.h"
#include "editor/main_window.h"
#include "link/upload_preamble.h"

namespace {
// The pedal's answer to an upload is shown up to this length ("Upload complete" CR LF).
constexpr std::size_t kUploadAnswerLength = 17;

int selectedRow(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}
}  // namespace

void MainWindow::fillEffectList() {
  for (const QString& line : app_.resourceLines) lstEffects->addItem(line);
}

void MainWindow::effectClicked() {
  const int index = selectedRow(lstEffects);
  if (index < 0) return;
  app_.debugLog(QStringLiteral("efx index :") + QString::number(index));
  app_.selectedEffectName = lstEffects->item(index)->text();
  app_.debugLog(QStringLiteral("selected effect name: ") + app_.selectedEffectName);
  PanelWindow* panel = app_.panelWindow();
  if (panel->isVisible()) panel->close();
  const QRect frame = frameGeometry();
  panel->move(frame.left() + frame.width(), frame.top());
  panel->show();  // its FormShow takes the addresses from the image
  panel->setWindowTitle(app_.selectedEffectName);
  panel->setPanelEnabled(app_.deviceConnected());
}

void MainWindow::moveSelection(int key) {
  const int index = selectedRow(lstEffects);
  if (key == Qt::Key_Up) {
    app_.debugLog(QStringLiteral("arrow up pressed"));
    if (index > 0) lstEffects->setCurrentRow(index - 1);
  } else if (key == Qt::Key_Down) {
    app_.debugLog(QStringLiteral("arrow down pressed"));
    if (index < lstEffects->count() - 1) lstEffects->setCurrentRow(index + 1);
  }
}

void MainWindow::btnUploadClick() {
  if (!app_.dialogs().confirm(QStringLiteral("Upload the selected algorithm?"))) return;
  marrowen::PedalLink& link = app_.link();
  marrowen::PedalLink::Exchange exchange(link);
  if (!exchange) {
    app_.debugLog(QStringLiteral("busy: the pedal is answering another command; the upload was not started"));
    return;
  }

  // The image is looked up and checked before anything goes to the pedal.
  const QString name =
      QString::fromStdString(marrowen::algorithmResourceName(app_.selectedEffectName.toStdString()));
  app_.debugLog(QStringLiteral("resource name: ") + name);
  if (!app_.loadResourceLines(name)) return;
  const QString text = app_.resourceLines.value(0);
  std::vector<std::uint8_t>& tx = link.transport().txBuffer;
  const AlgorithmImage image = parseAlgorithmImage(name, text, tx.size());
  if (!image.problem.isEmpty()) {
    app_.dialogs().message(image.problem);
    return;
  }

  marrowen::sendUploadPreamble(link);
  app_.host().sleepMs(marrowen::kUploadPreamblePauseMs);
  UploadCheckTimer->start();
  const auto n = static_cast<std::uint32_t>(image.bytes.size());
  app_.debugLog(QStringLiteral("size: ") + QString::number(n));
  app_.debugLog(QStringLiteral("filecontent: ") + text);
  std::copy(image.bytes.begin(), image.bytes.end(), tx.begin());
  app_.debugLog(QStringLiteral("num of bytes: ") + QString::number(n));
  link.transport().writeDevice(n);
  app_.debugLog(QStringLiteral("write to device"));
  lblStatus->setText(QStringLiteral("Uploading..."));

  // The check timer marks the label after 5 s; the wait itself ends after
  // uploadAnswerLimitMs (the user is told), on a link failure or a Disconnect.
  std::string answer;
  marrowen::ReplyResult result = link.waitForFirstByte(uploadAnswerLimitMs);
  if (result == marrowen::ReplyResult::Ok) result = link.readReplyText(answer);
  UploadCheckTimer->stop();
  if (result != marrowen::ReplyResult::Ok) {
    lblStatus->setText(QStringLiteral("Upload Failed"));
    return;
  }
  answer.resize(std::min(answer.size(), kUploadAnswerLength));
  const QString shown = QString::fromLatin1(answer.data(), static_cast<qsizetype>(answer.size()));
  app_.debugLog(QStringLiteral("received: ") + shown);
  lblStatus->setText(shown);
}

void MainWindow::uploadCheckTimerTimer() { lblStatus->setText(QStringLiteral("Upload Failed")); }

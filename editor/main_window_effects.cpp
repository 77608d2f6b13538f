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
#include "editor/fx_settings_window.h"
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

void TformMain::FillEffectList() {
  for (const QString& line : app_.ResourceLines) lstEffects->addItem(line);
}

void TformMain::effetto_cliccato() {
  const int index = selectedRow(lstEffects);
  if (index < 0) return;
  app_.DebugLog(QStringLiteral("efx index :") + QString::number(index));
  app_.SelectedEffectName = lstEffects->item(index)->text();
  app_.DebugLog(QStringLiteral("selected effect name: ") + app_.SelectedEffectName);
  TformFXsettings* panel = app_.formFXsettings();
  if (panel->isVisible()) panel->close();
  const QRect frame = frameGeometry();
  panel->move(frame.left() + frame.width(), frame.top());
  panel->show();  // its FormShow takes the addresses from the image
  panel->setWindowTitle(app_.SelectedEffectName);
  panel->SetPanelEnabled(app_.DeviceConnected());
}

void TformMain::move_up_or_down(int key) {
  const int index = selectedRow(lstEffects);
  if (key == Qt::Key_Up) {
    app_.DebugLog(QStringLiteral("arrow up pressed"));
    if (index > 0) lstEffects->setCurrentRow(index - 1);
  } else if (key == Qt::Key_Down) {
    app_.DebugLog(QStringLiteral("arrow down pressed"));
    if (index < lstEffects->count() - 1) lstEffects->setCurrentRow(index + 1);
  }
}

void TformMain::btnUploadClick() {
  if (!app_.dialogs().confirm(QStringLiteral("Upload the selected algorithm?"))) return;
  marrowen::PedalLink& link = app_.link();
  marrowen::PedalLink::Exchange exchange(link);
  if (!exchange) {
    app_.DebugLog(QStringLiteral("busy: the pedal is answering another command; the upload was not started"));
    return;
  }

  // The image is looked up and checked before anything goes to the pedal.
  const QString name =
      QString::fromStdString(marrowen::AlgorithmResourceName(app_.SelectedEffectName.toStdString()));
  app_.DebugLog(QStringLiteral("resource name: ") + name);
  if (!app_.LoadResourceLines(name)) return;
  const QString text = app_.ResourceLines.value(0);
  std::vector<std::uint8_t>& tx = link.transport().TxBuffer;
  const AlgorithmImage image = ParseAlgorithmImage(name, text, tx.size());
  if (!image.problem.isEmpty()) {
    app_.dialogs().message(image.problem);
    return;
  }

  marrowen::SendUploadPreamble(link);
  app_.host().sleepMs(marrowen::kUploadPreamblePauseMs);
  UploadCheckTimer->start();
  const auto n = static_cast<std::uint32_t>(image.bytes.size());
  app_.DebugLog(QStringLiteral("size: ") + QString::number(n));
  app_.DebugLog(QStringLiteral("filecontent: ") + text);
  std::copy(image.bytes.begin(), image.bytes.end(), tx.begin());
  app_.DebugLog(QStringLiteral("num of bytes: ") + QString::number(n));
  link.transport().WriteFTDevice(n);
  app_.DebugLog(QStringLiteral("write to device"));
  lblStatus->setText(QStringLiteral("Uploading..."));

  // The check timer marks the label after 5 s; the wait itself ends after
  // uploadAnswerLimitMs (the user is told), on a link failure or a Disconnect.
  std::string answer;
  marrowen::ReplyResult result = link.WaitForFirstByte(uploadAnswerLimitMs);
  if (result == marrowen::ReplyResult::Ok) result = link.ReadReplyText(answer);
  UploadCheckTimer->stop();
  if (result != marrowen::ReplyResult::Ok) {
    lblStatus->setText(QStringLiteral("Upload Failed"));
    return;
  }
  answer.resize(std::min(answer.size(), kUploadAnswerLength));
  const QString shown = QString::fromLatin1(answer.data(), static_cast<qsizetype>(answer.size()));
  app_.DebugLog(QStringLiteral("received: ") + shown);
  lblStatus->setText(shown);
}

void TformMain::UploadCheckTimerTimer() { lblStatus->setText(QStringLiteral("Upload Failed")); }

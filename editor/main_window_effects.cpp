// The effect list and the algorithm upload.
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <algorithm>
#include <string>

#include "core/algorithm_catalogue.h"
#include "editor/dialogs.h"
#include "editor/editor_app.h"
#include "editor/panel_window.h"
#include "editor/main_window.h"
#include "editor/window_places.h"

namespace {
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
  // Beside the main window as long as the screen has room there, and whole on it.
  app_.places().placeBesideMainWindow(panel);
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
  if (app_.session().busy()) {
    app_.debugLog(QStringLiteral("busy: the pedal is answering another command; the upload was not started"));
    return;
  }
  const QString name =
      QString::fromStdString(marrowen::algorithmResourceName(app_.selectedEffectName.toStdString()));
  app_.debugLog(QStringLiteral("resource name: ") + name);
  if (!app_.loadResourceLines(name)) return;
  const std::string text = app_.resourceLines.value(0).toStdString();
  const CommandNames names{QStringLiteral("Upload"), QStringLiteral("Algorithm uploaded")};
  noteWaiting(names);

  // The check timer marks the label after 5 s; the session's wait ends after
  // uploadAnswerLimitMs (the user is told), on a link failure or a Disconnect.
  bool sent = false;
  const marrowen::CommandResult result =
      app_.session().uploadAlgorithm(name.toStdString(), text, uploadAnswerLimitMs, [this, &sent] {
        sent = true;
        UploadCheckTimer->start();
        lblStatus->setText(QStringLiteral("Uploading..."));
      });
  UploadCheckTimer->stop();
  if (!showOutcome(result, names)) {
    if (sent) lblStatus->setText(QStringLiteral("Upload Failed"));
    return;
  }
  // The pedal's answer as it sent it, without its line end (which would grow the label
  // by a line and move the buttons).
  QString answer = QString::fromLatin1(result.message.data(), static_cast<qsizetype>(result.message.size()));
  while (answer.endsWith('\r') || answer.endsWith('\n')) answer.chop(1);
  lblStatus->setText(answer);
}

void MainWindow::uploadCheckTimerTimer() { lblStatus->setText(QStringLiteral("Upload Failed")); }

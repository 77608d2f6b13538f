/*
 * Implements the Dialogs service with real Qt modal boxes, each parented to the active window and
 * titled with the application's display name. Message and confirm block in a QMessageBox; openFile
 * and saveFile share one QFileDialog helper that differs only in accept mode.
 */
#include "editor/dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

void QtDialogs::message(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), text,
                  QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

bool QtDialogs::confirm(const QString& text) {
  QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), text,
                  QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
  // Enter or Esc on a question changes nothing: erasing, stopping a flash or sending
  // takes a deliberate Yes.
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

namespace {
// Open mode lets only an existing file be picked, while save takes any name. Sidebar folders are
// appended after the dialog's own places, skipping any already listed.
QString runFileDialog(const FileRequest& request, QFileDialog::AcceptMode mode) {
  QFileDialog dialog(QApplication::activeWindow(), request.caption, request.folder, request.filter);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!request.sidebar.isEmpty()) {
    QList<QUrl> places = dialog.sidebarUrls();
    for (const QString& folder : request.sidebar) {
      const QUrl url = QUrl::fromLocalFile(folder);
      if (!places.contains(url)) places << url;
    }
    dialog.setSidebarUrls(places);
  }
  // A cancel or an empty selection both give an empty string, the Dialogs sign of cancelling.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}
}  // namespace

QString QtDialogs::openFile(const FileRequest& request) { return runFileDialog(request, QFileDialog::AcceptOpen); }

QString QtDialogs::saveFile(const FileRequest& request) { return runFileDialog(request, QFileDialog::AcceptSave); }

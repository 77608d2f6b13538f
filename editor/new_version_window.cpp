/*
 * Builds the non-modal notice and handles its two controls. "Update Now" runs whatever callback
 * the owner set with setLaunchUpdate. Ticking the box writes "NO" into the start-up notice file in
 * the folder set with setSettingsFolder. Until those setters are called, clicking the button and
 * ticking the box do nothing.
 */
#include "editor/new_version_window.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/dialogs.h"
#include "files/whole_file_writer.h"

NewVersionWindow::NewVersionWindow(Dialogs& dialogs, Log log, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      dialogs_(dialogs),
      log_(std::move(log)) {
  setObjectName(QStringLiteral("newVersionWindow"));
  setWindowTitle(QStringLiteral("New Version"));
  // Non-modal, so the notice never blocks the editor's other windows while it is open.
  setModal(false);

  noticeLabel = new QLabel(QStringLiteral("A new version of the Marrowen Editor is available"), this);
  noticeLabel->setObjectName(QStringLiteral("noticeLabel"));
  noticeLabel->setAlignment(Qt::AlignCenter);
  launchUpdateButton = new QPushButton(QStringLiteral("Update Now"), this);
  launchUpdateButton->setObjectName(QStringLiteral("launchUpdateButton"));
  dontShowAgainBox = new QCheckBox(QStringLiteral("Don't Show This Message Again"), this);
  dontShowAgainBox->setObjectName(QStringLiteral("dontShowAgainBox"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(noticeLabel);
  layout->addWidget(launchUpdateButton, 0, Qt::AlignHCenter);
  layout->addWidget(dontShowAgainBox, 0, Qt::AlignHCenter);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(launchUpdateButton, &QPushButton::clicked, this, &NewVersionWindow::launchUpdateClicked);
  connect(dontShowAgainBox, &QCheckBox::toggled, this, &NewVersionWindow::dontShowAgainToggled);
}

void NewVersionWindow::launchUpdateClicked() {
  if (launch_) launch_();
}

void NewVersionWindow::dontShowAgainToggled(bool checked) {
  // Only ticking writes. Unticking leaves the file as it is, and an unset folder skips the write
  // entirely.
  if (!checked || settingsFolder_.isEmpty()) return;
  const QString path = QDir(settingsFolder_).filePath(QStringLiteral("ShowMessageVersionAtStartup.txt"));
  // A missing file is not created. The setting changes only where the file already exists.
  if (!QFile::exists(path)) return;
  const WriteOutcome written = writeWholeFile(path, "NO");
  // A failed write is reported to the player through dialogs_, with the reason taken from the
  // WriteOutcome.
  if (!written) dialogs_.message(saveFailureText(QStringLiteral("the notice setting"), written));
}

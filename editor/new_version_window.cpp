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
  setObjectName(QStringLiteral("formNewVersionMsg"));
  setWindowTitle(QStringLiteral("New Version"));
  setModal(false);

  Label1 = new QLabel(QStringLiteral("A new version of the Marrowen Editor is available"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setAlignment(Qt::AlignCenter);
  btnLaunchUpdate = new QPushButton(QStringLiteral("Update Now"), this);
  btnLaunchUpdate->setObjectName(QStringLiteral("btnLaunchUpdate"));
  CheckBox1 = new QCheckBox(QStringLiteral("Don't Show This Message Again"), this);
  CheckBox1->setObjectName(QStringLiteral("CheckBox1"));

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Label1);
  layout->addWidget(btnLaunchUpdate, 0, Qt::AlignHCenter);
  layout->addWidget(CheckBox1, 0, Qt::AlignHCenter);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  connect(btnLaunchUpdate, &QPushButton::clicked, this, &NewVersionWindow::btnLaunchUpdateClick);
  connect(CheckBox1, &QCheckBox::toggled, this, &NewVersionWindow::checkBox1Change);
}

void NewVersionWindow::btnLaunchUpdateClick() {
  if (launch_) launch_();
}

void NewVersionWindow::checkBox1Change(bool checked) {
  if (!checked || settingsFolder_.isEmpty()) return;
  const QString path = QDir(settingsFolder_).filePath(QStringLiteral("ShowMessageVersionAtStartup.txt"));
  if (!QFile::exists(path)) return;
  const WriteOutcome written = writeWholeFile(path, "NO");
  if (!written) dialogs_.message(saveFailureText(QStringLiteral("the notice setting"), written));
}

#include "editor/firmware_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/bootloader_frames.h"
#include "resources/carried_resources.h"
#include "editor/dialogs.h"
#include "editor/editor_app.h"
#include "editor/main_window.h"
#include "editor/window_places.h"

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

FirmwareWindow::FirmwareWindow(EditorApp& app)
    : QWidget(nullptr, Qt::Dialog),
      app_(app) {
  setObjectName(QStringLiteral("formFirmwareUpgrade"));
  setWindowTitle(QStringLiteral("Firmware Upgrade"));

  cmbFirmwareChoose = new QComboBox(this);
  cmbFirmwareChoose->setObjectName(QStringLiteral("cmbFirmwareChoose"));
  cmbFirmwareChoose->addItem(QStringLiteral("Firmware_5"));  // itmFirmware5
  cmbFirmwareChoose->addItem(QStringLiteral("Firmware_6"));  // itmFirmware6
  cmbFirmwareChoose->setCurrentIndex(-1);
  btnUpgradeFirmware = new QPushButton(QStringLiteral("Upgrade Firmware"), this);
  btnUpgradeFirmware->setObjectName(QStringLiteral("btnUpgradeFirmware"));
  btnUpgradeFirmware->setEnabled(false);  // until a firmware is chosen
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  lblPedalFirmware = new QLabel(this);
  lblPedalFirmware->setObjectName(QStringLiteral("lblPedalFirmware"));
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setOrientation(Qt::Horizontal);
  ProgressBar1->setValue(0);
  lblUpgradeStatus = new QLabel(this);
  lblUpgradeStatus->setObjectName(QStringLiteral("lblUpgradeStatus"));
  lblUpgradeStatus->setWordWrap(true);

  ProgressBar1->setAccessibleName(QStringLiteral("Progress"));
  auto* warning = new QLabel(QStringLiteral("Do not unplug the pedal"), this);
  warning->setObjectName(QStringLiteral("lblDoNotUnplug"));
  QFont bold = warning->font();
  bold.setBold(true);
  warning->setFont(bold);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("The pedal runs:"), lblPedalFirmware);
  form->addRow(QStringLiteral("Write firmware:"), cmbFirmwareChoose);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(btnUpgradeFirmware, QDialogButtonBox::AcceptRole);
  buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(warning);
  layout->addWidget(ProgressBar1);
  layout->addWidget(lblUpgradeStatus);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  setMinimumWidth(360);

  connect(cmbFirmwareChoose, &QComboBox::currentIndexChanged, this, &FirmwareWindow::firmwareSelect);
  connect(btnUpgradeFirmware, &QPushButton::clicked, this, &FirmwareWindow::btnUpgradeFirmwareClick);
  connect(btnCancel, &QPushButton::clicked, this, &FirmwareWindow::btnCancelClick);
  showPedalFirmware();
}

void FirmwareWindow::showPedalFirmware() {
  const std::optional<int> version = app_.settings().firmwareVersion;
  lblPedalFirmware->setText(version ? QStringLiteral("Firmware %1 (at the last Request)").arg(*version)
                                    : QStringLiteral("not known (no Request before upgrade mode)"));
}

void FirmwareWindow::open() {
  showPedalFirmware();
  show();  // laid out in the look in force, then placed by its real size
  app_.places().centreOnMainWindow(this);
  raise();
  activateWindow();
}

void FirmwareWindow::firmwareSelect(int index) {
  if (index < 0) return;
  btnUpgradeFirmware->setEnabled(!upgraded_ && !upgrading_);
  firmwareResourceName = cmbFirmwareChoose->itemText(index);
  firmwareNumber = firmwareResourceName.right(1).toInt();
  app_.debugLog(QStringLiteral("Firmware Version: %1").arg(firmwareNumber));
  app_.debugLog(firmwareResourceName);
}

bool FirmwareWindow::loadFirmwareImage() {
  const std::optional<QByteArray> bytes = readCarriedResource(firmwareResourceName);
  if (!bytes) {
    app_.dialogs().message(QStringLiteral("Resource %1 not found").arg(firmwareResourceName));
    return false;
  }
  image = *bytes;
  imageSize = static_cast<int>(image.size());
  app_.debugLog(QStringLiteral("Firmware num of bytes: %1").arg(imageSize));
  return true;
}

void FirmwareWindow::showProgress(int value, int maximum) {
  ProgressBar1->setRange(0, maximum);
  ProgressBar1->setValue(value);
  if (value >= maximum) {
    lblUpgradeStatus->setText(QStringLiteral("All %1 blocks written").arg(maximum));
    return;
  }
  QString text = QStringLiteral("Writing block %1 of %2").arg(value + 1).arg(maximum);
  // The estimate starts after the first block, once a block's time is known.
  if (const auto secondsLeft = timeLeft_.stepStarts(value, maximum, writeClock_.elapsed()))
    text += QStringLiteral(", about %1 s left").arg(*secondsLeft);
  lblUpgradeStatus->setText(text);
}

void FirmwareWindow::failed(const QString& what) {
  lblUpgradeStatus->setText(QStringLiteral("Upgrade failed"));
  app_.debugLog(QStringLiteral("Firmware upgrade failed: ") + what);
  app_.dialogs().message(QStringLiteral("Firmware upgrade failed: ") + what +
                         QStringLiteral(" The pedal was not restarted and stays in its bootloader; "
                                        "click Upgrade Firmware to try again."));
}

void FirmwareWindow::btnUpgradeFirmwareClick() {
  if (upgrading_) return;
  if (app_.session().busy()) {
    app_.dialogs().message(QStringLiteral("The pedal is busy with another command; try again when it has finished."));
    return;
  }
  if (!loadFirmwareImage()) return;
  if (std::size_t(imageSize) > marrowen::kMaxImageSize) {
    app_.dialogs().message(QStringLiteral("%1 holds %2 bytes, more than the %3 bytes the pedal's flash takes; "
                                          "nothing was sent.")
                               .arg(firmwareResourceName)
                               .arg(imageSize)
                               .arg(marrowen::kMaxImageSize));
    return;
  }

  upgrading_ = true;
  app_.mainWindow()->setFlashRunning(true);
  btnUpgradeFirmware->setEnabled(false);
  cmbFirmwareChoose->setEnabled(false);
  writeClock_.start();
  timeLeft_.restart();
  // The erase takes seconds without a step to count: the bar shows it is busy meanwhile.
  ProgressBar1->setRange(0, 0);
  lblUpgradeStatus->setText(QStringLiteral("Erasing the pedal's flash..."));
  const auto* data = reinterpret_cast<const std::uint8_t*>(image.constData());
  const marrowen::CommandResult result =
      app_.session().writeFirmware({data, static_cast<std::size_t>(image.size())},
                                   static_cast<std::uint8_t>(firmwareNumber),
                                   [this](int value, int maximum) { showProgress(value, maximum); });
  upgrading_ = false;
  if (ProgressBar1->maximum() == 0) ProgressBar1->setRange(0, 1);  // stopped during the erase

  if (!result) {
    app_.mainWindow()->setFlashRunning(false);
    btnUpgradeFirmware->setEnabled(true);
    cmbFirmwareChoose->setEnabled(true);
    if (result.outcome == marrowen::Outcome::Cancelled) {
      lblUpgradeStatus->setText(QStringLiteral("Upgrade stopped"));
      app_.dialogs().message(QStringLiteral("Firmware upgrade stopped. The pedal stays in its bootloader; "
                                            "start the upgrade again to give it working firmware."));
    } else {
      failed(Text(result.message));
    }
    return;
  }

  const marrowen::CommandResult go = app_.session().restartPedal(
      [this] { app_.dialogs().message(QStringLiteral("Firmware Upgrade Complete, device will now restart")); });
  app_.mainWindow()->setFlashRunning(false);
  const QString written = QStringLiteral("%1 was written to the pedal: %2 bytes, firmware number %3.")
                              .arg(firmwareResourceName)
                              .arg(imageSize)
                              .arg(firmwareNumber);
  if (go.ok())
    app_.dialogs().message(written + QStringLiteral(" The pedal has restarted with it; click Request to read its version."));
  else if (go.outcome != marrowen::Outcome::Cancelled)
    app_.dialogs().message(QStringLiteral("The firmware is written, but the pedal did not confirm its restart: ") +
                           Text(go.message) + QStringLiteral(" Switch the pedal off and on to start it."));
  finishUpgrade();
  lblUpgradeStatus->setText(written);
}

void FirmwareWindow::finishUpgrade() {
  upgraded_ = true;
  btnUpgradeFirmware->setEnabled(false);
  btnCancel->setText(QStringLiteral("Close"));
  lblUpgradeStatus->setText(QStringLiteral("Upgrade complete"));
  hide();
  app_.mainWindow()->upgradeFinished();
}

bool FirmwareWindow::stopAfterYes() {
  if (!app_.dialogs().confirm(QStringLiteral("The firmware is being written. Stopping now leaves the pedal "
                                             "without working firmware until an upgrade completes. "
                                             "Stop the upgrade?")))
    return false;
  app_.session().stopUpgrade();
  return true;
}

void FirmwareWindow::btnCancelClick() {
  if (upgrading_) {
    stopAfterYes();
    return;
  }
  close();
}

void FirmwareWindow::closeEvent(QCloseEvent* event) {
  if (!upgrading_) {
    event->accept();
    return;
  }
  if (!stopAfterYes()) {
    event->ignore();
    return;
  }
  event->accept();
}

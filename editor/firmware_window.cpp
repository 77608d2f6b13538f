#include "editor/firmware_window.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/bootloader_frames.h"
#include "resources/carried_resources.h"
#include "editor/dialogs.h"
#include "editor/editor_app.h"
#include "editor/main_window.h"

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

FirmwareWindow::FirmwareWindow(EditorApp& app)
    : QWidget(nullptr, Qt::Window),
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
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setOrientation(Qt::Horizontal);
  ProgressBar1->setValue(0);
  lblUpgradeStatus = new QLabel(this);
  lblUpgradeStatus->setObjectName(QStringLiteral("lblUpgradeStatus"));
  lblUpgradeStatus->setWordWrap(true);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(cmbFirmwareChoose);
  layout->addWidget(btnUpgradeFirmware);
  layout->addWidget(ProgressBar1);
  layout->addWidget(lblUpgradeStatus);

  connect(cmbFirmwareChoose, &QComboBox::currentIndexChanged, this, &FirmwareWindow::firmwareSelect);
  connect(btnUpgradeFirmware, &QPushButton::clicked, this, &FirmwareWindow::btnUpgradeFirmwareClick);
}

void FirmwareWindow::firmwareSelect(int index) {
  if (index < 0) return;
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
  ProgressBar1->setMaximum(maximum);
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
  btnUpgradeFirmware->setEnabled(false);
  cmbFirmwareChoose->setEnabled(false);
  writeClock_.start();
  timeLeft_.restart();
  ProgressBar1->setValue(0);
  lblUpgradeStatus->setText(QStringLiteral("Erasing the pedal's flash"));
  const auto* data = reinterpret_cast<const std::uint8_t*>(image.constData());
  const marrowen::CommandResult result =
      app_.session().writeFirmware({data, static_cast<std::size_t>(image.size())},
                                   static_cast<std::uint8_t>(firmwareNumber),
                                   [this](int value, int maximum) { showProgress(value, maximum); });
  upgrading_ = false;

  if (!result) {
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
  if (!go)
    app_.dialogs().message(QStringLiteral("The firmware is written, but the pedal did not confirm its restart: ") +
                           Text(go.message) + QStringLiteral(" Switch the pedal off and on to start it."));
  finishUpgrade();
}

void FirmwareWindow::finishUpgrade() {
  btnUpgradeFirmware->setEnabled(false);
  lblUpgradeStatus->setText(QStringLiteral("Upgrade complete"));
  hide();
  app_.mainWindow()->upgradeFinished();
}

void FirmwareWindow::closeEvent(QCloseEvent* event) {
  if (!upgrading_) {
    event->accept();
    return;
  }
  if (!app_.dialogs().confirm(QStringLiteral("The firmware is being written. Stopping now leaves the pedal "
                                             "without working firmware until an upgrade completes. "
                                             "Stop the upgrade?"))) {
    event->ignore();
    return;
  }
  app_.session().stopUpgrade();
  event->accept();
}

#include "editor/link_text.h"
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
#include "editor/editor_controller.h"

FirmwareWindow::FirmwareWindow(EditorController& controller, Dialogs& dialogs)
    : QWidget(nullptr, Qt::Dialog), controller_(controller), dialogs_(dialogs) {
  // The object name keys the window's place in windows.ini.
  setObjectName(QStringLiteral("formFirmwareUpgrade"));
  setWindowTitle(QStringLiteral("Firmware Upgrade"));

  firmwareBox = new QComboBox(this);
  firmwareBox->setObjectName(QStringLiteral("firmwareBox"));
  firmwareBox->addItem(QStringLiteral("Firmware_5"));
  firmwareBox->addItem(QStringLiteral("Firmware_6"));
  firmwareBox->setCurrentIndex(-1);
  upgradeButton = new QPushButton(QStringLiteral("Upgrade Firmware"), this);
  upgradeButton->setObjectName(QStringLiteral("upgradeButton"));
  upgradeButton->setEnabled(false);  // until a firmware is chosen
  cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  cancelButton->setObjectName(QStringLiteral("cancelButton"));
  pedalFirmwareLabel = new QLabel(this);
  pedalFirmwareLabel->setObjectName(QStringLiteral("pedalFirmwareLabel"));
  progressBar = new QProgressBar(this);
  progressBar->setObjectName(QStringLiteral("progressBar"));
  progressBar->setOrientation(Qt::Horizontal);
  progressBar->setValue(0);
  upgradeStatusLabel = new QLabel(this);
  upgradeStatusLabel->setObjectName(QStringLiteral("upgradeStatusLabel"));
  upgradeStatusLabel->setWordWrap(true);

  progressBar->setAccessibleName(QStringLiteral("Progress"));
  auto* warning = new QLabel(QStringLiteral("Do not unplug the pedal"), this);
  warning->setObjectName(QStringLiteral("doNotUnplugLabel"));
  QFont bold = warning->font();
  bold.setBold(true);
  warning->setFont(bold);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("The pedal runs:"), pedalFirmwareLabel);
  form->addRow(QStringLiteral("Write firmware:"), firmwareBox);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(upgradeButton, QDialogButtonBox::AcceptRole);
  buttons->addButton(cancelButton, QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(warning);
  layout->addWidget(progressBar);
  layout->addWidget(upgradeStatusLabel);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  setMinimumWidth(360);

  connect(firmwareBox, &QComboBox::currentIndexChanged, this, &FirmwareWindow::firmwareChosen);
  connect(upgradeButton, &QPushButton::clicked, this, &FirmwareWindow::upgradeClicked);
  connect(cancelButton, &QPushButton::clicked, this, &FirmwareWindow::cancelClicked);
  showPedalFirmware();
}

void FirmwareWindow::showPedalFirmware() {
  const std::optional<int> version = controller_.settings().firmwareVersion;
  pedalFirmwareLabel->setText(version ? QStringLiteral("Firmware %1 (at the last Request)").arg(*version)
                                    : QStringLiteral("not known (no Request before upgrade mode)"));
}

void FirmwareWindow::open() {
  showPedalFirmware();
  show();  // laid out in the look in force; the caller places it by its real size
  raise();
  activateWindow();
}

void FirmwareWindow::firmwareChosen(int index) {
  if (index < 0) return;
  upgradeButton->setEnabled(!upgraded_ && !upgrading_);
  firmwareResourceName = firmwareBox->itemText(index);
  firmwareNumber = firmwareResourceName.right(1).toInt();
  controller_.log(QStringLiteral("Firmware Version: %1").arg(firmwareNumber));
  controller_.log(firmwareResourceName);
}

bool FirmwareWindow::loadFirmwareImage() {
  const std::optional<QByteArray> bytes = readCarriedResource(firmwareResourceName);
  if (!bytes) {
    dialogs_.message(QStringLiteral("Resource %1 not found").arg(firmwareResourceName));
    return false;
  }
  image = *bytes;
  imageSize = static_cast<int>(image.size());
  controller_.log(QStringLiteral("Firmware num of bytes: %1").arg(imageSize));
  return true;
}

void FirmwareWindow::showProgress(int value, int maximum) {
  progressBar->setRange(0, maximum);
  progressBar->setValue(value);
  if (value >= maximum) {
    upgradeStatusLabel->setText(QStringLiteral("All %1 blocks written").arg(maximum));
    return;
  }
  QString text = QStringLiteral("Writing block %1 of %2").arg(value + 1).arg(maximum);
  // The estimate starts after the first block, once a block's time is known.
  if (const auto secondsLeft = timeLeft_.stepStarts(value, maximum, writeClock_.elapsed()))
    text += QStringLiteral(", about %1 s left").arg(*secondsLeft);
  upgradeStatusLabel->setText(text);
}

void FirmwareWindow::failed(const QString& what) {
  upgradeStatusLabel->setText(QStringLiteral("Upgrade failed"));
  controller_.log(QStringLiteral("Firmware upgrade failed: ") + what);
  dialogs_.message(QStringLiteral("Firmware upgrade failed: ") + what +
                         QStringLiteral(" The pedal was not restarted and stays in its bootloader; "
                                        "click Upgrade Firmware to try again."));
}

void FirmwareWindow::upgradeClicked() {
  if (upgrading_) return;
  if (controller_.busy()) {
    dialogs_.message(QStringLiteral("The pedal is busy with another command; try again when it has finished."));
    return;
  }
  if (!loadFirmwareImage()) return;
  if (std::size_t(imageSize) > marrowen::kMaxImageSize) {
    dialogs_.message(QStringLiteral("%1 holds %2 bytes, more than the %3 bytes the pedal's flash takes; "
                                          "nothing was sent.")
                               .arg(firmwareResourceName)
                               .arg(imageSize)
                               .arg(marrowen::kMaxImageSize));
    return;
  }

  upgrading_ = true;
  upgradeButton->setEnabled(false);
  firmwareBox->setEnabled(false);
  writeClock_.start();
  timeLeft_.restart();
  // The erase takes seconds without a step to count: the bar shows it is busy meanwhile.
  progressBar->setRange(0, 0);
  upgradeStatusLabel->setText(QStringLiteral("Erasing the pedal's flash..."));
  const auto* data = reinterpret_cast<const std::uint8_t*>(image.constData());
  const marrowen::CommandResult result =
      controller_.writeFirmware({data, static_cast<std::size_t>(image.size())},
                                   static_cast<std::uint8_t>(firmwareNumber),
                                   [this](int value, int maximum) { showProgress(value, maximum); });
  upgrading_ = false;
  if (progressBar->maximum() == 0) progressBar->setRange(0, 1);  // stopped during the erase

  if (!result) {
    upgradeButton->setEnabled(true);
    firmwareBox->setEnabled(true);
    if (result.outcome == marrowen::Outcome::Cancelled) {
      upgradeStatusLabel->setText(QStringLiteral("Upgrade stopped"));
      dialogs_.message(QStringLiteral("Firmware upgrade stopped. The pedal stays in its bootloader; "
                                            "start the upgrade again to give it working firmware."));
    } else {
      failed(linkText(result.message));
    }
    return;
  }

  const marrowen::CommandResult go = controller_.restartPedal(
      [this] { dialogs_.message(QStringLiteral("Firmware Upgrade Complete, device will now restart")); });
  const QString written = QStringLiteral("%1 was written to the pedal: %2 bytes, firmware number %3.")
                              .arg(firmwareResourceName)
                              .arg(imageSize)
                              .arg(firmwareNumber);
  if (go.ok())
    dialogs_.message(written + QStringLiteral(" The pedal has restarted with it; click Request to read its version."));
  else if (go.outcome != marrowen::Outcome::Cancelled)
    dialogs_.message(QStringLiteral("The firmware is written, but the pedal did not confirm its restart: ") +
                           linkText(go.message) + QStringLiteral(" Switch the pedal off and on to start it."));
  finishUpgrade();
  upgradeStatusLabel->setText(written);
}

void FirmwareWindow::finishUpgrade() {
  upgraded_ = true;
  upgradeButton->setEnabled(false);
  cancelButton->setText(QStringLiteral("Close"));
  upgradeStatusLabel->setText(QStringLiteral("Upgrade complete"));
  hide();
  controller_.finishUpgrade();
}

bool FirmwareWindow::stopAfterYes() {
  if (!dialogs_.confirm(QStringLiteral("The firmware is being written. Stopping now leaves the pedal "
                                             "without working firmware until an upgrade completes. "
                                             "Stop the upgrade?")))
    return false;
  controller_.stopUpgrade();
  return true;
}

void FirmwareWindow::cancelClicked() {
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

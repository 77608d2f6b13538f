/*
 * Drives a firmware upgrade from a dialog: the player picks a carried image, and upgradeClicked
 * checks it against the pedal's known firmware and the flash limit, asks the bootloader for its
 * identity, writes the image through the controller, optionally reads it back, and restarts the
 * pedal. Progress callbacks from the controller feed showProgress, which also acts on a pending
 * stop at each block boundary. upgrading_ locks the choice controls for the run; stopAsked_ and
 * run_ let Cancel or closing ask for a stop, which a timer turns into a cancelled wait if the step
 * does not end. Each path out of a started run clears upgrading_ through setWriting(false).
 */
#include "editor/link_text.h"
#include "editor/firmware_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/bootloader_frames.h"
#include "resources/carried_resources.h"
#include "editor/dialogs.h"
#include "editor/editor_controller.h"
#include "editor/user_settings.h"

FirmwareWindow::FirmwareWindow(EditorController& controller, Dialogs& dialogs)
    : QWidget(nullptr, Qt::Dialog), controller_(controller), dialogs_(dialogs) {
  // The object name keys the window's place in windows.ini.
  setObjectName(QStringLiteral("formFirmwareUpgrade"));
  setWindowTitle(QStringLiteral("Firmware Upgrade"));

  firmwareBox = new QComboBox(this);
  firmwareBox->setObjectName(QStringLiteral("firmwareBox"));
  firmwareBox->addItem(QStringLiteral("Firmware_5"));
  firmwareBox->addItem(QStringLiteral("Firmware_6"));
  // Index -1 shows no choice; it is set before the connects below, so firmwareChosen does not see
  // it here.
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
  checkFirmwareBox = new QCheckBox(QStringLiteral("Check the written firmware before restarting"), this);
  checkFirmwareBox->setObjectName(QStringLiteral("checkFirmwareBox"));
  // Starts from the saved choice; checkFirmwareClicked saves each click, so the next window opens
  // the same way.
  checkFirmwareBox->setChecked(UserSettings().checkFirmwareBeforeRestart());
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
  layout->addWidget(checkFirmwareBox);
  layout->addWidget(progressBar);
  layout->addWidget(upgradeStatusLabel);
  layout->addWidget(buttons);
  // The window's minimum size follows the layout's, and it is never narrower than 360 pixels.
  layout->setSizeConstraint(QLayout::SetMinimumSize);
  setMinimumWidth(360);

  connect(firmwareBox, &QComboBox::currentIndexChanged, this, &FirmwareWindow::firmwareChosen);
  connect(upgradeButton, &QPushButton::clicked, this, &FirmwareWindow::upgradeClicked);
  connect(cancelButton, &QPushButton::clicked, this, &FirmwareWindow::cancelClicked);
  connect(checkFirmwareBox, &QCheckBox::clicked, this, &FirmwareWindow::checkFirmwareClicked);
  // Filled once at construction; open refreshes it each time the window is shown.
  showPedalFirmware();
}

void FirmwareWindow::checkFirmwareClicked(bool checked) {
  UserSettings().saveCheckFirmwareBeforeRestart(checked, dialogs_);
}

std::optional<int> FirmwareWindow::pedalFirmware() const {
  // What was read from this pedal's flash just now comes before what an earlier Request or
  // upgrade left.
  const FlashFindings& found = controller_.flashFindings();
  // A KnownFirmware finding wins; otherwise the stored settings version is used, which is nullopt
  // when nothing recorded one, for example a flash read as OtherFirmware with no earlier Request.
  if (found.holds == FlashFindings::Holds::KnownFirmware) return found.firmware;
  return controller_.settings().firmwareVersion;
}

void FirmwareWindow::showPedalFirmware() {
  const std::optional<int> version = pedalFirmware();
  // Picks the wording in the same order as pedalFirmware; in this first branch *version is set,
  // because pedalFirmware returned found.firmware for the same finding.
  if (controller_.flashFindings().holds == FlashFindings::Holds::KnownFirmware)
    pedalFirmwareLabel->setText(QStringLiteral("Firmware %1 (found in its flash)").arg(*version));
  else if (!version)
    pedalFirmwareLabel->setText(QStringLiteral("not known (no Request before upgrade mode)"));
  else if (controller_.firmwareFromUpgrade())
    pedalFirmwareLabel->setText(QStringLiteral("Firmware %1 (written by the last upgrade)").arg(*version));
  else
    pedalFirmwareLabel->setText(QStringLiteral("Firmware %1 (at the last Request)").arg(*version));
}

// Clears what an earlier choice or run left: no chosen firmware, number 0, an empty 0-of-1 bar and
// no status. The index is cleared before setWriting so Upgrade ends disabled; firmwareChosen
// ignores the -1 this emits.
void FirmwareWindow::startFresh() {
  firmwareBox->setCurrentIndex(-1);
  firmwareResourceName.clear();
  firmwareNumber = 0;
  setWriting(false);
  upgradeButton->setEnabled(false);  // until a firmware is chosen
  cancelButton->setText(QStringLiteral("Cancel"));
  // Range 0..1 with value 0 shows an empty bar instead of the busy animation a 0..0 range leaves
  // behind.
  progressBar->setRange(0, 1);
  progressBar->setValue(0);
  upgradeStatusLabel->clear();
}

// upgrading_ is set only here, so starting or ending a run goes through this method. Upgrade is
// enabled only when idle with a firmware chosen, and the firmware and check boxes are locked
// during a run so the image and the check choice stay fixed.
void FirmwareWindow::setWriting(bool writing) {
  upgrading_ = writing;
  upgradeButton->setEnabled(!writing && firmwareBox->currentIndex() >= 0);
  firmwareBox->setEnabled(!writing);
  checkFirmwareBox->setEnabled(!writing);
}

void FirmwareWindow::open() {
  // A window that is writing shows its run; otherwise nothing of an earlier run remains.
  if (!upgrading_) startFresh();
  // Refreshed on each open, since a Request, an upgrade or a flash read may have changed what the
  // controller knows since the last showing.
  showPedalFirmware();
  show();  // laid out in the look in force; the caller places it by its real size
  raise();
  activateWindow();
}

void FirmwareWindow::firmwareChosen(int index) {
  // -1 comes from clearing the box in startFresh; no name is taken and nothing is logged for it.
  if (index < 0) return;
  upgradeButton->setEnabled(!upgrading_);
  firmwareResourceName = firmwareBox->itemText(index);
  // Only the last character of the item text is read, so "Firmware_6" gives 6.
  firmwareNumber = firmwareResourceName.right(1).toInt();
  controller_.log(QStringLiteral("Firmware Version: %1").arg(firmwareNumber));
  controller_.log(firmwareResourceName);
}

// Reads the chosen carried resource into image and imageSize; when it is missing a message is
// shown and upgradeClicked returns before any pedal command.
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

// Hands a pending stop to the controller; it is called at each progress report and before the
// read-back, so the stop lands between steps.
void FirmwareWindow::stopHereIfAsked() {
  if (stopAsked_) controller_.stopUpgrade();
}

void FirmwareWindow::showProgress(int value, int maximum, const QString& allDone, const QString& step) {
  progressBar->setRange(0, maximum);
  progressBar->setValue(value);
  stopHereIfAsked();
  if (stopAsked_) return;  // the label says the upgrade is stopping
  // value equal to maximum is the final report: the done text takes only the count, e.g. "All 64
  // blocks written".
  if (value >= maximum) {
    upgradeStatusLabel->setText(allDone.arg(maximum));
    return;
  }
  // Blocks are shown 1-based: value 0 of 64 reads "Writing block 1 of 64".
  QString text = step.arg(value + 1).arg(maximum);
  // The estimate starts after the first block, once a block's time is known.
  if (const auto secondsLeft = timeLeft_.stepStarts(value, maximum, writeClock_.elapsed()))
    text += QStringLiteral(", about %1 s left").arg(*secondsLeft);
  upgradeStatusLabel->setText(text);
}

std::optional<QString> FirmwareWindow::checkWritten(std::span<const std::uint8_t> written) {
  stopHereIfAsked();  // asked during the write's last step: the check reads nothing
  // With the check switched off the upgrade still goes on to the restart; the returned text only
  // feeds the summary.
  if (!checkFirmwareBox->isChecked()) {
    controller_.log(QStringLiteral("The written firmware was not checked (the check is switched off)."));
    return QStringLiteral("not checked (switched off)");
  }
  // Both are restarted so the estimate in showProgress covers the read-back alone.
  writeClock_.restart();
  timeLeft_.restart();
  // 0..0 shows a busy bar until the first progress report sets a real range.
  progressBar->setRange(0, 0);
  upgradeStatusLabel->setText(QStringLiteral("Checking the written firmware..."));
  setWriting(true);
  const marrowen::FirmwareCheck check =
      controller_.checkFirmware(written, static_cast<std::uint8_t>(firmwareNumber),
                                [this](int value, int maximum) {
                                  showProgress(value, maximum, QStringLiteral("Checking: all %1 blocks read back"),
                                               QStringLiteral("Checking block %1 of %2"));
                                });
  // When no progress report arrived the bar is still busy; 0..1 ends the animation.
  if (progressBar->maximum() == 0) progressBar->setRange(0, 1);
  using Check = marrowen::FirmwareCheck::Outcome;
  // A failure after a stop request counts as a stop, not as a failed check.
  if (stopAsked_ && check.outcome == Check::Failed) {
    stopped();
    return std::nullopt;
  }
  if (check.outcome == Check::Matches) {
    controller_.log(QStringLiteral("The written firmware matches %1.").arg(firmwareResourceName));
    return QStringLiteral("matches");
  }
  // Read protection leaves nothing to compare; the run still goes on to the restart, and the
  // summary says the check was not possible.
  if (check.outcome == Check::Refused) {
    controller_.log(QStringLiteral("Warning: ") + QString::fromStdString(check.text));
    return QStringLiteral("not possible (read protection)");
  }
  // A mismatch returns nullopt, so upgradeClicked returns before restartPedal and the pedal stays
  // in its bootloader, as the message tells the player.
  setWriting(false);
  upgradeStatusLabel->setText(QStringLiteral("Check failed"));
  const QString text = QString::fromStdString(check.text) +
                       QStringLiteral(" The pedal was not restarted and waits in its bootloader; click Upgrade "
                                      "Firmware to run the upgrade again.");
  controller_.log(text);
  dialogs_.message(text);
  return std::nullopt;
}

// Unlocks the window, logs and tells the player; nothing here restarts the pedal, so Upgrade
// Firmware can be clicked again.
void FirmwareWindow::failed(const QString& what) {
  setWriting(false);
  upgradeStatusLabel->setText(QStringLiteral("Upgrade failed"));
  controller_.log(QStringLiteral("Firmware upgrade failed: ") + what);
  dialogs_.message(QStringLiteral("Firmware upgrade failed: ") + what +
                         QStringLiteral(" The pedal was not restarted and stays in its bootloader; "
                                        "click Upgrade Firmware to try again."));
}

// Same unlocking as failed, with stop wording; called for stops before, during and after the
// write.
void FirmwareWindow::stopped() {
  setWriting(false);
  upgradeStatusLabel->setText(QStringLiteral("Upgrade stopped"));
  controller_.log(QStringLiteral("Firmware upgrade stopped; the pedal waits in its bootloader."));
  dialogs_.message(QStringLiteral("Firmware upgrade stopped. The pedal stays in its bootloader; "
                                  "start the upgrade again to give it working firmware."));
}

bool FirmwareWindow::olderFirmwareAllowed() {
  // The firmware numbers are what the editor knows of both: the record's and the readout's.
  const std::optional<int> running = pedalFirmware();
  // An unknown running firmware, or a choice equal or newer, passes without asking; running 6 and
  // choosing Firmware_5 asks.
  if (!running || firmwareNumber >= *running) return true;
  if (dialogs_.confirm(QStringLiteral("The pedal runs Firmware %1, and %2 is older. Write the older firmware "
                                      "to the pedal?")
                           .arg(*running)
                           .arg(firmwareResourceName))) {
    controller_.log(QStringLiteral("%1 is older than the pedal's Firmware %2; written on the player's Yes.")
                        .arg(firmwareResourceName)
                        .arg(*running));
    return true;
  }
  // On No the status label shows why; the window was never put into writing state, so nothing
  // needs unlocking.
  const QString text = QStringLiteral("Nothing was written: %1 is older than the pedal's Firmware %2.")
                           .arg(firmwareResourceName)
                           .arg(*running);
  controller_.log(text);
  upgradeStatusLabel->setText(text);
  return false;
}

void FirmwareWindow::upgradeClicked() {
  // A run in progress keeps a second click from starting another.
  if (upgrading_) return;
  // Refused before any state changes, so the window stays idle.
  if (controller_.busy()) {
    dialogs_.message(QStringLiteral("The pedal is busy with another command; try again when it has finished."));
    return;
  }
  // The age check comes before loading, so a refusal reads no resource.
  if (!olderFirmwareAllowed()) return;
  if (!loadFirmwareImage()) return;
  // Checked after loading and before setWriting, so an oversized image leaves the window idle and
  // sends nothing.
  if (std::size_t(imageSize) > marrowen::kMaxImageSize) {
    dialogs_.message(QStringLiteral("%1 holds %2 bytes, more than the %3 bytes the pedal's flash takes; "
                                          "nothing was sent.")
                               .arg(firmwareResourceName)
                               .arg(imageSize)
                               .arg(marrowen::kMaxImageSize));
    return;
  }

  setWriting(true);
  stopAsked_ = false;
  // run_ is bumped so a grace timer started in an earlier run no longer matches this one.
  ++run_;
  // upgradeClock_ times the whole run for the summary; writeClock_ and timeLeft_ feed the estimate
  // and are restarted again for the check.
  upgradeClock_.start();
  writeClock_.start();
  timeLeft_.restart();
  // The erase takes seconds without a step to count: the bar shows it is busy meanwhile.
  progressBar->setRange(0, 0);
  upgradeStatusLabel->setText(QStringLiteral("Asking the bootloader for its version..."));
  const marrowen::BootloaderIdentity id = controller_.identifyBootloader();
  // Identification fails before anything is written; the bar goes back from busy to 0..1 first.
  if (!id.ok) {
    progressBar->setRange(0, 1);
    failed(linkText(id.failure));
    return;
  }
  if (stopAsked_) {  // nothing was written yet
    progressBar->setRange(0, 1);
    stopped();
    return;
  }
  upgradeStatusLabel->setText(QStringLiteral("Bootloader %1, product ID %2. Erasing the pedal's flash...")
                                  .arg(QString::fromStdString(marrowen::bootloaderVersionText(id.version)))
                                  .arg(id.productId, 4, 16, QLatin1Char('0')));
  // The span views image's bytes without copying; image must stay as it is until checkWritten has
  // used the same span.
  const auto* data = reinterpret_cast<const std::uint8_t*>(image.constData());
  const std::span<const std::uint8_t> written{data, static_cast<std::size_t>(image.size())};
  const marrowen::CommandResult result =
      controller_.writeFirmware(written, static_cast<std::uint8_t>(firmwareNumber),
                                [this](int value, int maximum) {
                                  showProgress(value, maximum, QStringLiteral("All %1 blocks written"),
                                               QStringLiteral("Writing block %1 of %2"));
                                });
  if (progressBar->maximum() == 0) progressBar->setRange(0, 1);  // stopped during the erase

  // A Cancelled outcome is the stop the player asked for; any other failure is reported with the
  // controller's message.
  if (!result) {
    if (result.outcome == marrowen::Outcome::Cancelled)
      stopped();
    else
      failed(linkText(result.message));
    return;
  }

  // nullopt means the player was already told (a stop or a mismatch) and the pedal must stay in
  // its bootloader.
  const std::optional<QString> checkResult = checkWritten(written);
  if (!checkResult) return;
  // The one message of a finished upgrade; Go follows once the player has closed it.
  const marrowen::CommandResult go = controller_.restartPedal(
      [this] { dialogs_.message(QStringLiteral("Firmware Upgrade Complete, device will now restart")); });
  if (go.outcome == marrowen::Outcome::Cancelled) {
    // Stopped before Go: the pedal still waits in its bootloader.
    stopped();
    return;
  }
  // e.g. "Firmware_6 written: 40000 bytes in 12.3 s, check: matches; the pedal restarted." for
  // 12345 ms elapsed.
  QString summary = QStringLiteral("%1 written: %2 bytes in %3 s, check: %4; ")
                        .arg(firmwareResourceName)
                        .arg(imageSize)
                        .arg(QString::number(double(upgradeClock_.elapsed()) / 1000.0, 'f', 1))
                        .arg(*checkResult);
  summary += go.ok() ? QStringLiteral("the pedal restarted.") : QStringLiteral("the pedal did not confirm its restart.");
  // A missing restart confirmation still finishes the upgrade, since the image is written; the
  // player is told how to start the pedal.
  if (!go.ok())
    dialogs_.message(QStringLiteral("The firmware is written, but the pedal did not confirm its restart: ") +
                     linkText(go.message) + QStringLiteral(" Switch the pedal off and on to start it."));
  finishUpgrade(summary);
}

// Unlocks, shows the summary, hides the window and hands the firmware number and summary to the
// controller.
void FirmwareWindow::finishUpgrade(const QString& summary) {
  setWriting(false);
  upgradeStatusLabel->setText(summary);
  hide();
  controller_.finishUpgrade(UpgradeSummary{firmwareNumber, summary});
}

bool FirmwareWindow::stopAfterYes() {
  if (!dialogs_.confirm(QStringLiteral("The firmware is being written. Stopping now leaves the pedal "
                                             "without working firmware until an upgrade completes. "
                                             "Stop the upgrade?")))
    return false;
  // Only sets the flag; the stop itself happens at the next stopHereIfAsked.
  stopAsked_ = true;
  upgradeStatusLabel->setText(QStringLiteral("Stopping after the current step..."));
  // A step that has not ended after a short grace (an erase can wait long for a silent
  // pedal) is broken off: its wait ends at once.
  QTimer::singleShot(kStopGraceMs, this, [this, run = run_] {
    if (upgrading_ && stopAsked_ && run == run_) controller_.cancelWait();
  });
  return true;
}

// During a run Cancel asks to stop and leaves the window open; otherwise it closes, and closeEvent
// then sees upgrading_ false.
void FirmwareWindow::cancelClicked() {
  if (upgrading_) {
    stopAfterYes();
    return;
  }
  close();
}

// Closing mid-run is accepted only after a Yes to stopping, with the stop still pending; on No the
// window stays open.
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

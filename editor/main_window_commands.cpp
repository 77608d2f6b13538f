// What the main window does: start-up, what is enabled, the status bar, and its commands
// (Scan, Connect and Disconnect, the effect list and the upload, Request and the commands
// that send what it read, presets, looks, Upgrade Mode, the Info menu). Each command hands
// its work to the controller and shows what became of it.
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QMenuBar>
#include <QUrl>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTime>
#include <QTimer>

#include "build_version.h"
#include "core/state_readout.h"
#include "editor/dialogs.h"
#include "editor/link_text.h"
#include "editor/editor_controller.h"
#include "editor/looks.h"
#include "editor/main_window.h"
#include "editor/preset_io.h"
#include "editor/update_check.h"
#include "editor/user_settings.h"
#include "webupdate/https_client.h"

namespace {
// Device names, serial numbers and the pedal's answers are 8-bit text.

int selectedRow(const QListWidget* list) {
  const QList<QListWidgetItem*> selected = list->selectedItems();
  return selected.isEmpty() ? -1 : list->row(selected.first());
}

// One label text per state: the name alone, or the name and " connected", however often
// the player reconnects.
QString withoutConnected(QString label) { return label.remove(QStringLiteral("connected")).trimmed(); }
}  // namespace

void MainWindow::startUp() {
  listAttachedBridges();
  showAvailability();
  // The effect list.
  effectList->clear();
  if (const std::optional<QStringList> effects = controller_.carriedResourceLines(QStringLiteral("octave")))
    effectList->addItems(*effects);
  // The per-user folders; a failure is shown and start-up goes on.
  UserSettings settings;
  if (!QDir().mkpath(settings.makerFolder()))
    dialogs_.message(QStringLiteral("Error creating folder: cannot create ") +
                     QDir::toNativeSeparators(settings.makerFolder()));
  else if (!QDir().mkpath(settings.settingsFolder()))
    dialogs_.message(QStringLiteral("Error creating subfolder: cannot create ") +
                     QDir::toNativeSeparators(settings.settingsFolder()));
  // The start-up message setting (the default stays when its file cannot be made).
  settings.startUp();
  showUpdateMessageAction->setChecked(settings.showUpdateMessage);
  editorVersion = editorVersionText();
  editorVersionAction->setText(editorVersionAction->text() + ' ' + editorVersion);
  // The Look menu, marking the saved look (in force since the window was made).
  lookItems_ = buildLookMenu(lookMenu, [this](int look) { lookChosen(look); });
  markLook(lookInForce_);
  // The MIDI channel menu; its check mark shows the channel last set on the pedal.
  midiItems_ = new QActionGroup(midiChannelMenu);
  midiItems_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  const auto channels = marrowen::midiChannelItems();
  for (int item = 0; item < marrowen::kMidiChannelItemCount; ++item) {
    QAction* action = midiChannelMenu->addAction(QString::fromStdString(channels[static_cast<std::size_t>(item)]));
    action->setCheckable(true);
    midiItems_->addAction(action);
    connect(action, &QAction::triggered, this, [this, item] { midiChannelChosen(item); });
  }
}

void MainWindow::markLook(int look) {
  const QList<QAction*> items = lookItems_->actions();
  for (int i = 0; i < items.size(); ++i) items[i]->setChecked(i == look);
}

void MainWindow::fitToLook() {
  // The effect names and every menu of the menu bar stay whole in the look in force.
  menuBar()->ensurePolished();
  effectList->ensurePolished();
  const int names = effectList->sizeHintForColumn(0) + 2 * effectList->frameWidth() + 8;
  effectList->setFixedSize(std::max(154, names), 168);
  centralWidget()->setMinimumWidth(std::max(354, menuBar()->sizeHint().width()));
}

void MainWindow::showNewVersion(const QString& text, bool updateNow) {
  newVersionAction->setText(text);
  updateNowAction->setEnabled(updateNow);
}

bool MainWindow::showUpdateMessage() const { return showUpdateMessageAction->isChecked(); }

void MainWindow::showAvailability() {
  const CommandAvailability a = controller_.availability();
  scanAction->setEnabled(a.scan);
  connectAction->setEnabled(a.connect);
  disconnectAction->setEnabled(a.disconnect);
  upgradeModeAction->setEnabled(a.upgradeMode);
  upgradeModeAction->setChecked(controller_.upgradeMode());
  startFirmwareUpgradeAction->setEnabled(a.startFirmwareUpgrade);
  uploadButton->setEnabled(a.upload);
  requestButton->setEnabled(a.request);
  for (QPushButton* b : {assignButton, saveParametersButton, setFootswitchModeButton, setTuningButton})
    b->setEnabled(a.readoutCommands);
  midiMenu->menuAction()->setEnabled(a.readoutCommands);
  uploadTuningDataAction->setEnabled(a.readoutCommands);
}

void MainWindow::infoMenuShown() { controller_.log(QStringLiteral("current app version: ") + editorVersion); }

void MainWindow::aboutClicked() {
  dialogs_.message(
      QStringLiteral("Marrowen Editor %1 (file version %2)\n"
                     "Editor for the Marrowen MK3 sub-octave pedal.\n\n"
                     "Qt %3 (built with Qt %4)\n\n"
                     "Licence: the editor is given to owners of the pedal free of charge by its maker. "
                     "It uses the Qt toolkit under the GNU Lesser General Public License, version 3, "
                     "and libsodium under the ISC licence.")
          .arg(editorVersion, QString::fromLatin1(marrowen::kEditorFileVersion), QString::fromLatin1(qVersion()),
               QStringLiteral(QT_VERSION_STR)));
}

void MainWindow::setSupportPage(const QUrl& page) {
  supportPage_ = page;
  supportAction->setEnabled(!page.isEmpty());
  supportAction->setToolTip(page.isEmpty() ? QStringLiteral("This build has no web server set up, so there is no "
                                                            "support page to open")
                                           : QStringLiteral("Opens the maker's support page in your web browser"));
}

void MainWindow::supportClicked() {
  // The result is not checked: a desktop without a URL handler simply opens nothing.
  if (!supportPage_.isEmpty()) QDesktopServices::openUrl(supportPage_);
}

void MainWindow::listAttachedBridges() {
  const marrowen::BridgeList list = controller_.listBridges();
  for (const marrowen::ListedBridge& bridge : list.bridges) {
    serialNumberAction->setText(serialNumberAction->text() + linkText(bridge.serial));
    controller_.chooseBridge(bridge.serial);
    deviceLabel->setText(bridge.description == marrowen::kFactoryDescription ? QString::fromLatin1(marrowen::kProductName)
                                                                             : linkText(bridge.description));
  }
  if (!list.failure.empty()) dialogs_.message(linkText(list.failure));
}

void MainWindow::scanClicked() {
  deviceLabel->setText(QStringLiteral("Device Name"));
  const marrowen::BridgeList list = controller_.listBridges();
  if (!list.failure.empty()) dialogs_.message(linkText(list.failure));
  controller_.log(QStringLiteral("FT device count: %1").arg(list.bridges.size()));
  if (list.bridges.empty()) {
    dialogs_.message(QStringLiteral("No device found. Check that the pedal is switched on and its USB cable is "
                                    "plugged in at both ends, then click Scan again. To try the editor without a "
                                    "pedal, start it with --demo."));
    deviceLabel->setText(QStringLiteral("No device found"));
    return;
  }
  for (const marrowen::ListedBridge& bridge : list.bridges) {
    controller_.log(QStringLiteral("FT_Device_String: ") + linkText(bridge.serial));
    controller_.chooseBridge(bridge.serial);
    deviceLabel->setText(linkText(bridge.description));
    dialogs_.message(linkText(bridge.description) + QStringLiteral(" found, click Connect"));
  }
}

void MainWindow::connectClicked() {
  const bool bootloader = controller_.upgradeMode();
  const marrowen::OpenResult result = controller_.connectPedal();
  if (result.opened) deviceLabel->setText(withoutConnected(deviceLabel->text()) + QStringLiteral(" connected"));
  for (const std::string& problem : result.problems)
    if (!problem.empty()) dialogs_.message(linkText(problem));
  if (bootloader && !result.cancelled)
    dialogs_.message(result.greeted ? QStringLiteral("Connection to bootloader succeeded, ready for firmware upgrade")
                                    : QStringLiteral("Connection to bootloader failed"));
  // A pedal in its bootloader may have been left there: what its flash holds decides
  // whether it can simply be restarted.
  if (bootloader && result.greeted) controller_.examineFlash();
  if (result.opened && !bootloader) controller_.offerValuesNotOnPedal();
}

void MainWindow::disconnectClicked() { controller_.disconnectPedal(); }

void MainWindow::showConnectionState() {
  // An answer shown in the status label belongs to the connection it came over.
  statusLabel->setText(QStringLiteral("Status: "));
  switch (controller_.state()) {
    case ConnectionState::Closed:
      deviceLabel->setText(withoutConnected(deviceLabel->text()));
      outcomeLabel->setText(QString::fromLatin1(kNoPedalHint));
      return;
    case ConnectionState::Bootloader:
    case ConnectionState::Flashing:
      outcomeLabel->setText(bootloaderStatus());
      return;
    case ConnectionState::Application:
      outcomeLabel->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss ")) +
                            QStringLiteral("Connected: click Request to read the pedal's settings"));
      return;
  }
}

void MainWindow::showCommandStarted(const CommandNames& names) {
  outcomeLabel->setText(waitingReport(names));
  if (!waiting_) QApplication::setOverrideCursor(Qt::BusyCursor);
  waiting_ = true;
}

void MainWindow::showCommandFinished(const marrowen::CommandResult& result, const CommandNames& names) {
  if (waiting_) QApplication::restoreOverrideCursor();
  waiting_ = false;
  // Commands without a name of their own (live writes, console tools) leave the line as it is.
  if (!names.command.isEmpty())
    outcomeLabel->setText(
        commandReport(names, result, controller_.link().applicationReplyLimitMs, QTime::currentTime()));
}

void MainWindow::effectClicked() {
  const int index = selectedRow(effectList);
  if (index < 0) return;
  controller_.log(QStringLiteral("efx index :") + QString::number(index));
  controller_.chooseEffect(effectList->item(index)->text());
}

void MainWindow::moveSelection(int key) {
  const int index = selectedRow(effectList);
  if (key == Qt::Key_Up) {
    controller_.log(QStringLiteral("arrow up pressed"));
    if (index > 0) effectList->setCurrentRow(index - 1);
  } else if (key == Qt::Key_Down) {
    controller_.log(QStringLiteral("arrow down pressed"));
    if (index < effectList->count() - 1) effectList->setCurrentRow(index + 1);
  }
}

void MainWindow::uploadClicked() {
  // The check timer marks the label after 5 s; the controller's wait ends after
  // uploadAnswerLimitMs (the user is told), on a link failure or a Disconnect.
  bool sent = false;
  const std::optional<marrowen::CommandResult> result = controller_.uploadSelectedEffect(uploadAnswerLimitMs, [this, &sent] {
    sent = true;
    uploadCheckTimer->start();
    statusLabel->setText(QStringLiteral("Uploading..."));
  });
  uploadCheckTimer->stop();
  if (!result) return;
  if (!result->ok()) {
    if (sent) statusLabel->setText(QStringLiteral("Upload Failed"));
    return;
  }
  // The pedal's answer as it sent it, without its line end (which would grow the label
  // by a line and move the buttons).
  QString answer = linkText(result->message);
  while (answer.endsWith('\r') || answer.endsWith('\n')) answer.chop(1);
  statusLabel->setText(answer);
}

void MainWindow::uploadCheckTimedOut() { statusLabel->setText(QStringLiteral("Upload Failed")); }

void MainWindow::requestClicked() {
  const marrowen::StateResult result = controller_.request();
  if (result.state) firmwareVersionLabel->setText(linkText(result.state->versions.firmwareLine));
}

void MainWindow::assignClicked() {
  assignButton->setEnabled(false);
  controller_.assign();
  assignButton->setEnabled(controller_.availability().readoutCommands);
}

void MainWindow::setFootswitchModeClicked() { controller_.setFootswitch(); }

void MainWindow::saveParametersClicked() { controller_.storeSettings(); }

void MainWindow::setTuningClicked() { controller_.setTuning(); }

void MainWindow::uploadTuningDataClicked() { controller_.uploadTuningData(); }

void MainWindow::midiChannelChosen(int item) {
  if (controller_.setMidiChannel(item).ok()) midiChannelInForce_ = item;
  // The mark stays on the channel the pedal was last set to.
  const QList<QAction*> marks = midiItems_->actions();
  for (int i = 0; i < marks.size(); ++i) marks[i]->setChecked(i == midiChannelInForce_);
}

void MainWindow::savePresetClicked() {
  const UserSettings settings;
  savePreset(dialogs_, settings.documentsFolder(), controller_.settings().values());
}

void MainWindow::loadPresetClicked() {
  const UserSettings settings;
  marrowen::PresetValues values = controller_.settings().values();
  if (!loadPreset(dialogs_, settings.documentsFolder(), values, [this](const QString& line) { controller_.log(line); }))
    return;
  controller_.applyPreset(values);
}

void MainWindow::lookChosen(int look) {
  UserSettings settings;
  if (chooseLook(look, settings, dialogs_) && lookStyleSheet(look) != QString()) {
    lookInForce_ = look;
    fitToLook();
    emit lookChanged();
  }
  markLook(lookInForce_);
}

void MainWindow::showUpdateMessageToggled() {
  // The item has toggled its check mark already; it takes effect at the next start. A
  // choice that cannot be kept puts the check mark back.
  UserSettings settings;
  if (!settings.saveShowUpdateMessage(showUpdateMessageAction->isChecked(), dialogs_))
    showUpdateMessageAction->setChecked(!showUpdateMessageAction->isChecked());
}

// The item checks itself when triggered; Connect follows its mark.
void MainWindow::upgradeModeToggled() { controller_.setUpgradeMode(upgradeModeAction->isChecked()); }

void MainWindow::showUpgradeFinished() {
  statusLabel->setText(QStringLiteral("Status: "));
  const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss "));
  const std::optional<UpgradeSummary>& upgrade = controller_.lastUpgrade();
  if (!upgrade) {
    outcomeLabel->setText(time + QStringLiteral("Firmware written: click Request to read the pedal's settings"));
    return;
  }
  // The label names the firmware the pedal now starts, not the one read before the upgrade.
  firmwareVersionLabel->setText(
      linkText(marrowen::firmwareLine(static_cast<std::uint8_t>(upgrade->firmwareNumber))));
  outcomeLabel->setText(time + upgrade->text + QStringLiteral(" Click Request to read the pedal's settings."));
}

QString MainWindow::bootloaderStatus() const {
  const QString stamp = QTime::currentTime().toString(QStringLiteral("HH:mm:ss "));
  const FlashFindings& found = controller_.flashFindings();
  switch (found.holds) {
    case FlashFindings::Holds::KnownFirmware:
      return stamp + QStringLiteral("Pedal waiting in its bootloader with Firmware %1: click Restart the pedal, or "
                                    "upgrade its firmware")
                         .arg(found.firmware);
    case FlashFindings::Holds::OtherFirmware:
    case FlashFindings::Holds::Unreadable:
      return stamp + QStringLiteral("Pedal waiting in its bootloader without a firmware the editor knows: click "
                                    "Upgrade the firmware");
    case FlashFindings::Holds::ReadFailed:
      return stamp + QStringLiteral("Pedal waiting in its bootloader; its flash could not be read (see the debug "
                                    "log): click Upgrade the firmware");
    case FlashFindings::Holds::NotRead: break;
  }
  return stamp + QStringLiteral("Pedal waiting in its bootloader: restart it or upgrade its firmware");
}

void MainWindow::showFlashFindings() {
  const bool waiting = controller_.state() == ConnectionState::Bootloader;
  const FlashFindings& found = controller_.flashFindings();
  const bool read = found.holds != FlashFindings::Holds::NotRead;
  restartPedalButton->setVisible(waiting && found.restartable());
  restartPedalButton->setToolTip(
      QStringLiteral("The pedal leaves its bootloader and starts Firmware %1, which its flash holds").arg(found.firmware));
  offerUpgradeButton->setVisible(waiting && read && !found.restartable());
  offerUpgradeButton->setToolTip(QStringLiteral("Opens the firmware upgrade, to write a firmware the editor carries"));
}

void MainWindow::restartPedalClicked() {
  restartPedalButton->setEnabled(false);
  controller_.restartIntoFirmware();
  restartPedalButton->setEnabled(true);
}

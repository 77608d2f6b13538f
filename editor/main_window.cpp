#include "editor/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "build_version.h"
#include "editor/editor_controller.h"
#include "editor/dialogs.h"
#include "editor/update_check.h"
#include "webupdate/https_client.h"
#include "editor/looks.h"
#include "editor/user_settings.h"

namespace {
QAction* item(QMenu* menu, const char* name, const char* caption, bool enabled = true) {
  QAction* action = menu->addAction(QString::fromLatin1(caption));
  action->setObjectName(QString::fromLatin1(name));
  action->setEnabled(enabled);
  return action;
}

QPushButton* button(const char* name, const char* caption, bool enabled) {
  auto* b = new QPushButton(QString::fromLatin1(caption));
  b->setObjectName(QString::fromLatin1(name));
  b->setEnabled(enabled);
  return b;
}

QLabel* label(const char* name, const char* caption) {
  auto* l = new QLabel(QString::fromLatin1(caption));
  l->setObjectName(QString::fromLatin1(name));
  return l;
}

}  // namespace

MainWindow::MainWindow(EditorController& controller, Dialogs& dialogs, bool demo)
    : QMainWindow(nullptr), controller_(controller), dialogs_(dialogs) {
  // The object name keys the window's place in windows.ini.
  setObjectName(QStringLiteral("formMain"));
  // The emulated pedal of --demo is named in the title, so nobody takes it for a real one.
  setWindowTitle(demo ? QStringLiteral("Marrowen Editor (demo pedal)") : QStringLiteral("Marrowen Editor"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // The saved look is in force before any widget is made, so that each one is styled
  // once rather than again when the look arrives.
  lookInForce_ = applySavedLook(UserSettings());
  buildMenus();
  buildClientArea();

  uploadCheckTimer = new QTimer(this);
  uploadCheckTimer->setObjectName(QStringLiteral("uploadCheckTimer"));
  uploadCheckTimer->setInterval(5000);
  connect(uploadCheckTimer, &QTimer::timeout, this, &MainWindow::uploadCheckTimedOut);

  connect(&controller_, &EditorController::stateChanged, this, &MainWindow::showAvailability);
  connect(&controller_, &EditorController::connectionChanged, this, &MainWindow::showConnectionState);
  connect(&controller_, &EditorController::commandStarted, this, &MainWindow::commandStarted);
  connect(&controller_, &EditorController::commandFinished, this, &MainWindow::commandFinished);
  connect(&controller_, &EditorController::upgradeFinished, this, &MainWindow::upgradeFinished);

  qApp->installEventFilter(this);
  move(37, 31);
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

void MainWindow::buildMenus() {
  QMenuBar* bar = menuBar();
  fileMenu = bar->addMenu(QStringLiteral("File"));
  fileMenu->setObjectName(QStringLiteral("fileMenu"));
  loadPresetAction = item(fileMenu, "loadPresetAction", "Load Preset");
  savePresetAction = item(fileMenu, "savePresetAction", "Save Preset");
  fileMenu->addSeparator();
  quitAction = item(fileMenu, "quitAction", "Quit");
  quitAction->setShortcut(QKeySequence::Quit);
  quitAction->setShortcutContext(Qt::ApplicationShortcut);

  connectionMenu = bar->addMenu(QStringLiteral("Connection"));
  connectionMenu->setObjectName(QStringLiteral("connectionMenu"));
  scanAction = item(connectionMenu, "scanAction", "Scan");
  connectAction = item(connectionMenu, "connectAction", "Connect");
  disconnectAction = item(connectionMenu, "disconnectAction", "Disconnect", false);

  settingsMenu = bar->addMenu(QStringLiteral("Settings"));
  settingsMenu->setObjectName(QStringLiteral("settingsMenu"));
  lookMenu = settingsMenu->addMenu(QStringLiteral("Look"));
  lookMenu->setObjectName(QStringLiteral("lookMenu"));
  midiMenu = settingsMenu->addMenu(QStringLiteral("MIDI"));
  midiMenu->setObjectName(QStringLiteral("midiMenu"));
  midiChannelMenu = midiMenu->addMenu(QStringLiteral("Channel"));
  midiChannelMenu->setObjectName(QStringLiteral("midiChannelMenu"));
  uploadTuningDataAction = item(settingsMenu, "uploadTuningDataAction", "Upload Tuning Data", false);

  firmwareUpgradeMenu = bar->addMenu(QStringLiteral("Firmware Upgrade"));
  firmwareUpgradeMenu->setObjectName(QStringLiteral("firmwareUpgradeMenu"));
  upgradeModeAction = item(firmwareUpgradeMenu, "upgradeModeAction", "Upgrade Mode");
  upgradeModeAction->setCheckable(true);
  startFirmwareUpgradeAction =
      item(firmwareUpgradeMenu, "startFirmwareUpgradeAction", "Start Firmware Upgrade", false);

  infoMenu = bar->addMenu(QStringLiteral("Info"));
  infoMenu->setObjectName(QStringLiteral("infoMenu"));
  supportAction = item(infoMenu, "supportAction", "Support");
  editorVersionAction = item(infoMenu, "editorVersionAction", "Editor Version: ", false);
  newVersionAction = item(infoMenu, "newVersionAction", "New version available:", false);
  updateNowAction = item(infoMenu, "updateNowAction", "Update Now", false);
  showUpdateMessageAction = item(infoMenu, "showUpdateMessageAction", "Show Update Message");
  showUpdateMessageAction->setCheckable(true);
  serialNumberAction = item(infoMenu, "serialNumberAction", "Device Serial: ", false);
  infoMenu->addSeparator();
  aboutAction = item(infoMenu, "aboutAction", "About");

  connect(infoMenu, &QMenu::aboutToShow, this, &MainWindow::infoMenuShown);
  connect(updateNowAction, &QAction::triggered, this, &MainWindow::updateNowRequested);
  connect(supportAction, &QAction::triggered, this, &MainWindow::supportClicked);
  connect(loadPresetAction, &QAction::triggered, this, &MainWindow::loadPresetClicked);
  connect(savePresetAction, &QAction::triggered, this, &MainWindow::savePresetClicked);
  connect(scanAction, &QAction::triggered, this, &MainWindow::scanClicked);
  connect(connectAction, &QAction::triggered, this, &MainWindow::connectClicked);
  connect(disconnectAction, &QAction::triggered, this, &MainWindow::disconnectClicked);
  connect(uploadTuningDataAction, &QAction::triggered, this, &MainWindow::uploadTuningDataClicked);
  connect(upgradeModeAction, &QAction::triggered, this, &MainWindow::upgradeModeToggled);
  connect(startFirmwareUpgradeAction, &QAction::triggered, this, &MainWindow::firmwareUpgradeRequested);
  connect(showUpdateMessageAction, &QAction::triggered, this, &MainWindow::showUpdateMessageToggled);
  connect(quitAction, &QAction::triggered, this, &QWidget::close);
  connect(aboutAction, &QAction::triggered, this, &MainWindow::aboutClicked);
}

void MainWindow::buildClientArea() {
  deviceLabel = label("deviceLabel", "No device found");
  firmwareVersionLabel = label("firmwareVersionLabel", "Device Firmware Version: ");
  statusLabel = label("statusLabel", "Status: ");
  uploadButton = button("uploadButton", "Upload Selected", false);
  requestButton = button("requestButton", "Request", false);
  saveParametersButton = button("saveParametersButton", "Save Parameters", false);
  assignButton = button("assignButton", "Assign", false);
  setFootswitchModeButton = button("setFootswitchModeButton", "Set Footswitch Mode", false);
  setTuningButton = button("setTuningButton", "Set Tuning", false);
  effectList = new QListWidget;
  effectList->setObjectName(QStringLiteral("effectList"));
  effectList->setFixedSize(154, 168);
  effectList->setAccessibleName(QStringLiteral("Effects"));

  auto* left = new QVBoxLayout;
  left->setSpacing(4);
  for (QLabel* l : {deviceLabel, firmwareVersionLabel, statusLabel}) {
    l->setMinimumWidth(176);
    left->addWidget(l);
  }
  for (QPushButton* b : {uploadButton, requestButton, saveParametersButton, assignButton, setFootswitchModeButton, setTuningButton})
    left->addWidget(b);
  left->addStretch();

  auto* central = new QWidget;
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(8, 8, 8, 8);
  row->addLayout(left, 1);
  row->addWidget(effectList, 0, Qt::AlignTop);
  central->setMinimumSize(354, 217);  // grows with the controls in looks with more padding
  setCentralWidget(central);
  // The status bar: what the last command did, what the pedal is busy with, or what to
  // do next while no pedal is connected.
  outcomeLabel = label("outcomeLabel", kNoPedalHint);
  outcomeLabel->setWordWrap(true);
  statusBar()->addWidget(outcomeLabel, 1);
  statusBar()->setSizeGripEnabled(false);
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  connect(uploadButton, &QPushButton::clicked, this, &MainWindow::uploadClicked);
  connect(requestButton, &QPushButton::clicked, this, &MainWindow::requestClicked);
  connect(saveParametersButton, &QPushButton::clicked, this, &MainWindow::saveParametersClicked);
  connect(assignButton, &QPushButton::clicked, this, &MainWindow::assignClicked);
  connect(setFootswitchModeButton, &QPushButton::clicked, this, &MainWindow::setFootswitchModeClicked);
  connect(setTuningButton, &QPushButton::clicked, this, &MainWindow::setTuningClicked);
  connect(effectList, &QListWidget::itemClicked, this, &MainWindow::effectClicked);
}

void MainWindow::start() {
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

void MainWindow::supportClicked() {
  // The result is not checked: a desktop without a URL handler simply opens nothing.
  // A build without a server has no support page to open.
  const HttpsClient server(ServerSettings::forThisBuild(editorUserAgent()));
  if (server.settings().hasServer()) QDesktopServices::openUrl(server.urlOf(QStringLiteral("/contact-us/")));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Ctrl+Shift+P anywhere in the main window shows the debug console; other modifiers
  // are not examined.
  if (event->type() == QEvent::KeyPress) {
    // Up and Down in the effect list move its selection by exactly one entry.
    const int pressed = static_cast<QKeyEvent*>(event)->key();
    if (watched == effectList && (pressed == Qt::Key_Up || pressed == Qt::Key_Down)) {
      moveSelection(pressed);
      return true;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    const auto mods = key->modifiers();
    if (widget && widget->window() == this && key->key() == Qt::Key_P &&
        (mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier)) {
      emit consoleRequested();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

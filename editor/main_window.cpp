#include "editor/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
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
#include "editor/connection_view.h"
#include "editor/console_window.h"
#include "editor/dialogs.h"
#include "editor/editor_app.h"
#include "editor/firmware_window.h"
#include "editor/update_check.h"
#include "webupdate/https_client.h"
#include "editor/looks.h"
#include "editor/new_version_window.h"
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

MainWindow::MainWindow(EditorApp& app)
    : QMainWindow(nullptr),
      app_(app),
      connectionView_(std::make_unique<MainWindowConnectionView>(*this, app)),
      connection_(std::make_unique<marrowen::Connection>(app.transport(), app.link(), app.host(), *connectionView_)) {
  setObjectName(QStringLiteral("formMain"));
  // The emulated pedal of --demo is named in the title, so nobody takes it for a real one.
  setWindowTitle(app.options().demo ? QStringLiteral("Marrowen Editor (demo pedal)") : QStringLiteral("Marrowen Editor"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // The saved look is in force before any widget is made, so that each one is styled
  // once rather than again when the look arrives.
  lookInForce_ = applySavedLook(UserSettings());
  buildMenus();
  buildClientArea();

  UploadCheckTimer = new QTimer(this);
  UploadCheckTimer->setObjectName(QStringLiteral("UploadCheckTimer"));
  UploadCheckTimer->setInterval(5000);
  connect(UploadCheckTimer, &QTimer::timeout, this, &MainWindow::uploadCheckTimerTimer);

  DeviceWatchTimer = new QTimer(this);
  DeviceWatchTimer->setObjectName(QStringLiteral("DeviceWatchTimer"));
  DeviceWatchTimer->setInterval(1000);
  connect(DeviceWatchTimer, &QTimer::timeout, this, &MainWindow::checkDevicePresent);

  qApp->installEventFilter(this);
  move(37, 31);
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

void MainWindow::buildMenus() {
  QMenuBar* bar = menuBar();
  menuFile = bar->addMenu(QStringLiteral("File"));
  menuFile->setObjectName(QStringLiteral("menuFile"));
  menuLoadPreset = item(menuFile, "menuLoadPreset", "Load Preset");
  menuSavePreset = item(menuFile, "menuSavePreset", "Save Preset");
  menuFile->addSeparator();
  menuQuit = item(menuFile, "menuQuit", "Quit");
  menuQuit->setShortcut(QKeySequence::Quit);
  menuQuit->setShortcutContext(Qt::ApplicationShortcut);

  menuEdit = bar->addMenu(QStringLiteral("Edit"));
  menuEdit->setObjectName(QStringLiteral("menuEdit"));
  menuUndo = item(menuEdit, "menuUndo", "Undo");
  menuUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  menuRedo = item(menuEdit, "menuRedo", "Redo");
  menuRedo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  for (QAction* a : {menuUndo, menuRedo}) a->setShortcutContext(Qt::ApplicationShortcut);

  menuConnection = bar->addMenu(QStringLiteral("Connection"));
  menuConnection->setObjectName(QStringLiteral("menuConnection"));
  menuScan = item(menuConnection, "menuScan", "Scan");
  menuConnect = item(menuConnection, "menuConnect", "Connect");
  menuDisconnect = item(menuConnection, "menuDisconnect", "Disconnect", false);

  menuSettings = bar->addMenu(QStringLiteral("Settings"));
  menuSettings->setObjectName(QStringLiteral("menuSettings"));
  menuLook = menuSettings->addMenu(QStringLiteral("Look"));
  menuLook->setObjectName(QStringLiteral("menuLook"));
  menuMIDI = menuSettings->addMenu(QStringLiteral("MIDI"));
  menuMIDI->setObjectName(QStringLiteral("menuMIDI"));
  menuMIDIchannel = menuMIDI->addMenu(QStringLiteral("Channel"));
  menuMIDIchannel->setObjectName(QStringLiteral("menuMIDIchannel"));
  menuUploadTuningsData = item(menuSettings, "menuUploadTuningsData", "Upload Tuning Data", false);

  menuFirmwareUpgrade = bar->addMenu(QStringLiteral("Firmware Upgrade"));
  menuFirmwareUpgrade->setObjectName(QStringLiteral("menuFirmwareUpgrade"));
  menuFirmwareUpgradeMode = item(menuFirmwareUpgrade, "menuFirmwareUpgradeMode", "Upgrade Mode");
  menuFirmwareUpgradeMode->setCheckable(true);
  menuStartFirmwareUpgrade =
      item(menuFirmwareUpgrade, "menuStartFirmwareUpgrade", "Start Firmware Upgrade", false);

  menuInfo = bar->addMenu(QStringLiteral("Info"));
  menuInfo->setObjectName(QStringLiteral("menuInfo"));
  menuSupport = item(menuInfo, "menuSupport", "Support");
  menuAppVersion = item(menuInfo, "menuAppVersion", "Editor Version: ", false);
  menuNewAppVersion = item(menuInfo, "menuNewAppVersion", "New version available:", false);
  menuUpdateNow = item(menuInfo, "menuUpdateNow", "Update Now", false);
  menuShowUpdateMsg = item(menuInfo, "menuShowUpdateMsg", "Show Update Message");
  menuShowUpdateMsg->setCheckable(true);
  menuSerialNumber = item(menuInfo, "menuSerialNumber", "Device Serial: ", false);
  menuInfo->addSeparator();
  menuAbout = item(menuInfo, "menuAbout", "About");

  connect(menuInfo, &QMenu::aboutToShow, this, &MainWindow::menuInfoClick);
  connect(menuSupport, &QAction::triggered, this, &MainWindow::menuSupportClick);
  connect(menuLoadPreset, &QAction::triggered, this, &MainWindow::menuLoadPresetClick);
  connect(menuSavePreset, &QAction::triggered, this, &MainWindow::menuSavePresetClick);
  connect(menuScan, &QAction::triggered, this, &MainWindow::menuScanClick);
  connect(menuConnect, &QAction::triggered, this, &MainWindow::connectOnClick);
  connect(menuDisconnect, &QAction::triggered, this, &MainWindow::menuDisconnectClick);
  connect(menuUploadTuningsData, &QAction::triggered, this, &MainWindow::menuUploadTuningsDataClick);
  connect(menuFirmwareUpgradeMode, &QAction::triggered, this, &MainWindow::menuFirmwareUpgradeModeClick);
  connect(menuStartFirmwareUpgrade, &QAction::triggered, this, &MainWindow::menuStartFirmwareUpgradeClick);
  connect(menuUpdateNow, &QAction::triggered, this, &MainWindow::menuUpdateNowClick);
  connect(menuShowUpdateMsg, &QAction::triggered, this, &MainWindow::menuShowUpdateMsgClick);
  connect(menuQuit, &QAction::triggered, this, &QWidget::close);
  connect(menuUndo, &QAction::triggered, this, [this] {
    if (const auto values = app_.history().undo()) playValues(*values, {QStringLiteral("Undo"), QStringLiteral("Undone")}, false);
  });
  connect(menuRedo, &QAction::triggered, this, [this] {
    if (const auto values = app_.history().redo()) playValues(*values, {QStringLiteral("Redo"), QStringLiteral("Redone")}, false);
  });
  connect(menuAbout, &QAction::triggered, this, &MainWindow::menuAboutClick);
}

void MainWindow::buildClientArea() {
  lblDeviceName = label("lblDeviceName", "No device found");
  lblFirmwareVersion = label("lblFirmwareVersion", "Device Firmware Version: ");
  lblStatus = label("lblStatus", "Status: ");
  btnUpload = button("btnUpload", "Upload Selected", false);
  btnRequest = button("btnRequest", "Request", false);
  btnSaveParameters = button("btnSaveParameters", "Save Parameters", false);
  btnAssign = button("btnAssign", "Assign", false);
  btnSetFootswitchMode = button("btnSetFootswitchMode", "Set Footswitch Mode", false);
  btnSetTuning = button("btnSetTuning", "Set Tuning", false);
  lstEffects = new QListWidget;
  lstEffects->setObjectName(QStringLiteral("lstEffects"));
  lstEffects->setFixedSize(154, 168);
  lstEffects->setAccessibleName(QStringLiteral("Effects"));

  auto* left = new QVBoxLayout;
  left->setSpacing(4);
  for (QLabel* l : {lblDeviceName, lblFirmwareVersion, lblStatus}) {
    l->setMinimumWidth(176);
    left->addWidget(l);
  }
  for (QPushButton* b : {btnUpload, btnRequest, btnSaveParameters, btnAssign, btnSetFootswitchMode, btnSetTuning})
    left->addWidget(b);
  left->addStretch();

  auto* central = new QWidget;
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(8, 8, 8, 8);
  row->addLayout(left, 1);
  row->addWidget(lstEffects, 0, Qt::AlignTop);
  central->setMinimumSize(354, 217);  // grows with the controls in looks with more padding
  setCentralWidget(central);
  // The status bar: what the last command did, what the pedal is busy with, or what to
  // do next while no pedal is connected.
  lblOutcome = label("lblOutcome", kNoPedalHint);
  lblOutcome->setWordWrap(true);
  statusBar()->addWidget(lblOutcome, 1);
  statusBar()->setSizeGripEnabled(false);
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  connect(btnUpload, &QPushButton::clicked, this, &MainWindow::btnUploadClick);
  connect(btnRequest, &QPushButton::clicked, this, &MainWindow::btnRequestClick);
  connect(btnSaveParameters, &QPushButton::clicked, this, &MainWindow::btnSaveParametersClick);
  connect(btnAssign, &QPushButton::clicked, this, &MainWindow::btnAssignClick);
  connect(btnSetFootswitchMode, &QPushButton::clicked, this, &MainWindow::btnSetFootswitchModeClick);
  connect(btnSetTuning, &QPushButton::clicked, this, &MainWindow::btnSetTuningClick);
  connect(lstEffects, &QListWidget::itemClicked, this, &MainWindow::effectClicked);
}

void MainWindow::formCreate() {
  // 1-2: devices and link settings.
  listAttachedDevices();
  app_.transport().initLinkSettings();
  // 3-4
  app_.link().bootloaderMode = false;
  setConnectedCommands(false);
  menuDisconnect->setEnabled(false);
  menuScan->setEnabled(true);
  menuConnect->setEnabled(true);
  // 5: the effect list.
  lstEffects->clear();
  app_.loadResourceLines(QStringLiteral("octave"));
  fillEffectList();
  // 6: the per-user folders; a failure is shown and start-up goes on.
  UserSettings settings;
  if (!QDir().mkpath(settings.makerFolder()))
    app_.dialogs().message(QStringLiteral("Error creating folder: cannot create ") +
                           QDir::toNativeSeparators(settings.makerFolder()));
  else if (!QDir().mkpath(settings.settingsFolder()))
    app_.dialogs().message(QStringLiteral("Error creating subfolder: cannot create ") +
                           QDir::toNativeSeparators(settings.settingsFolder()));
  // 7: the start-up message setting (the default stays when its file cannot be made).
  settings.startUp();
  menuShowUpdateMsg->setChecked(settings.showUpdateMessage);
  // 8-9: the web version check runs once the notice windows exist (AfterAllWindowsCreated).
  // 10: the version text.
  editorVersion = editorVersionText();
  menuAppVersion->setText(menuAppVersion->text() + ' ' + editorVersion);
  // 11-12: the Look menu, marking the saved look (in force since the window was made).
  lookItems_ = buildLookMenu(menuLook, [this](int look) { menuLookClickItem(look); });
  markLook(lookInForce_);
  // 13: the MIDI channel menu; its check mark shows the channel last set on the pedal.
  midiItems_ = new QActionGroup(menuMIDIchannel);
  midiItems_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
  const auto channels = marrowen::midiChannelItems();
  for (int item = 0; item < marrowen::kMidiChannelItemCount; ++item) {
    QAction* action = menuMIDIchannel->addAction(QString::fromStdString(channels[static_cast<std::size_t>(item)]));
    action->setCheckable(true);
    midiItems_->addAction(action);
    connect(action, &QAction::triggered, this, [this, item] { menuMIDIchannelsClickItem(item); });
  }
}

void MainWindow::markLook(int look) {
  const QList<QAction*> items = lookItems_->actions();
  for (int i = 0; i < items.size(); ++i) items[i]->setChecked(i == look);
}

void MainWindow::fitToLook() {
  // The effect names and every menu of the menu bar stay whole in the look in force.
  menuBar()->ensurePolished();
  lstEffects->ensurePolished();
  const int names = lstEffects->sizeHintForColumn(0) + 2 * lstEffects->frameWidth() + 8;
  lstEffects->setFixedSize(std::max(154, names), 168);
  centralWidget()->setMinimumWidth(std::max(354, menuBar()->sizeHint().width()));
}

void MainWindow::afterAllWindowsCreated() {
  fitToLook();
  UpdateCheck& check = app_.updateCheck();
  connect(&check, &UpdateCheck::menuChanged, this, [this, &check] {
    menuNewAppVersion->setText(check.newAppVersionText());
    menuUpdateNow->setEnabled(check.updateNowEnabled());
  });
  // The updater replaces the editor: every window closes and the program ends.
  connect(&check, &UpdateCheck::closeEditor, this, [] {
    QApplication::closeAllWindows();
    QCoreApplication::quit();
  });
  check.setShowUpdateMessage(menuShowUpdateMsg->isChecked());
  // In --demo no web version check runs; the menu says so rather than show an empty text.
  if (app_.options().webVersionCheck && !app_.options().demo)
    check.start();
  else
    menuNewAppVersion->setText(app_.options().demo ? QStringLiteral("New version available: not checked in --demo")
                                                   : QStringLiteral("New version available: not checked"));
  menuInfo->setToolTipsVisible(true);
  showSupportState();
}

void MainWindow::setConnectedCommands(bool connected) {
  btnUpload->setEnabled(connected);
  btnRequest->setEnabled(connected);
  menuDisconnect->setEnabled(connected);
  menuScan->setEnabled(!connected);
  menuConnect->setEnabled(!connected);
  if (!connected) setReadoutCommands(false);
}

void MainWindow::setReadoutCommands(bool enabled) {
  btnAssign->setEnabled(enabled);
  btnSaveParameters->setEnabled(enabled);
  btnSetFootswitchMode->setEnabled(enabled);
  btnSetTuning->setEnabled(enabled);
  menuMIDI->menuAction()->setEnabled(enabled);
  menuUploadTuningsData->setEnabled(enabled);
}

void MainWindow::menuInfoClick() {
  app_.debugLog(QStringLiteral("current app version: ") + editorVersion);
  showSupportState();
}

void MainWindow::showSupportState() {
  // Support opens the maker's page on the update server; a build without one has none.
  const bool support = app_.updateCheck().server().hasServer();
  menuSupport->setEnabled(support);
  menuSupport->setToolTip(support ? QStringLiteral("Opens the maker's support page in your web browser")
                                  : QStringLiteral("This build has no web server set up, so there is no support "
                                                   "page to open"));
}

void MainWindow::menuAboutClick() {
  app_.dialogs().message(
      QStringLiteral("Marrowen Editor %1 (file version %2)\n"
                     "Editor for the Marrowen MK3 sub-octave pedal.\n\n"
                     "Qt %3 (built with Qt %4)\n\n"
                     "Licence: the editor is given to owners of the pedal free of charge by its maker. "
                     "It uses the Qt toolkit under the GNU Lesser General Public License, version 3, "
                     "and libsodium under the ISC licence.")
          .arg(editorVersion, QString::fromLatin1(marrowen::kEditorFileVersion), QString::fromLatin1(qVersion()),
               QStringLiteral(QT_VERSION_STR)));
}

void MainWindow::menuSupportClick() {
  // The result is not checked: a desktop without a URL handler simply opens nothing.
  // A build without a server has no support page to open (the item is disabled then).
  const HttpsClient server(app_.updateCheck().server());
  if (server.settings().hasServer()) QDesktopServices::openUrl(server.urlOf(QStringLiteral("/contact-us/")));
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (quitting_ || quitEditor())
    event->accept();
  else
    event->ignore();
}

bool MainWindow::quitEditor() {
  // The firmware window asks before a flash is stopped; a No keeps everything running.
  if (app_.session().upgrading() && !app_.firmwareWindow()->close()) return false;
  if (app_.link().waiting()) app_.link().cancelWait();
  quitting_ = true;
  // Hidden, not closed: the console only hides when closed, and nothing else may stay.
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window != this) window->hide();
  hide();
  // The command on its way returns first (cancelled); then the main loop ends.
  QCoreApplication::quit();
  return true;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Ctrl+Shift+P anywhere in the main window shows the debug console; other modifiers
  // are not examined.
  if (event->type() == QEvent::KeyPress) {
    // Up and Down in the effect list move its selection by exactly one entry.
    const int pressed = static_cast<QKeyEvent*>(event)->key();
    if (watched == lstEffects && (pressed == Qt::Key_Up || pressed == Qt::Key_Down)) {
      moveSelection(pressed);
      return true;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    const auto mods = key->modifiers();
    if (widget && widget->window() == this && key->key() == Qt::Key_P &&
        (mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier)) {
      if (ConsoleWindow* console = app_.consoleWindow()) console->show();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

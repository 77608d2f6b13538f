/*
 * Builds the main window's menus, buttons, labels and effect list in the constructor and wires
 * them both ways. Clicks go to private slots, and Undo and Redo go straight to the controller. The
 * controller's signals come back into the show… methods, which set what is enabled and what the
 * status bar says. Every widget and action gets an object name, so code and settings can find it
 * by name. An application-wide event filter sees key presses before any widget does, and closing
 * the window only emits quitRequested until allowClose has been called.
 */
#include "editor/preset_tools.h"
#include "editor/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "editor/editor_controller.h"
#include "editor/looks.h"
#include "editor/user_settings.h"

namespace {
// Items are appended, so the order of calls is the order of the items in the menu.
QAction* menuItem(QMenu* menu, const char* name, const char* caption, bool enabled = true) {
  QAction* action = menu->addAction(QString::fromLatin1(caption));
  action->setObjectName(QString::fromLatin1(name));
  action->setEnabled(enabled);
  return action;
}

// The button has no parent until buildClientArea puts it in a layout that is installed on the
// central widget.
QPushButton* pushButton(const char* name, const char* caption, bool enabled) {
  auto* b = new QPushButton(QString::fromLatin1(caption));
  b->setObjectName(QString::fromLatin1(name));
  b->setEnabled(enabled);
  return b;
}

QLabel* namedLabel(const char* name, const char* caption) {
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
  // No maximize hint is given; the window's size follows its layout in any case (see the
  // SetFixedSize constraint below).
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  // The saved look is in force before any widget is made, so that each one is styled
  // once rather than again when the look arrives.
  lookInForce_ = applySavedLook(UserSettings());
  buildMenus();
  buildClientArea();

  // The timer is only made and connected here, not started. While it runs it fires every 5000 ms,
  // because it is not single-shot. As a child of the window it is deleted with the window.
  uploadCheckTimer = new QTimer(this);
  uploadCheckTimer->setObjectName(QStringLiteral("uploadCheckTimer"));
  uploadCheckTimer->setInterval(5000);
  connect(uploadCheckTimer, &QTimer::timeout, this, &MainWindow::uploadCheckTimedOut);

  connect(&controller_, &EditorController::stateChanged, this, &MainWindow::showAvailability);
  connect(&controller_, &EditorController::connectionChanged, this, &MainWindow::showConnectionState);
  connect(&controller_, &EditorController::commandStarted, this, &MainWindow::showCommandStarted);
  connect(&controller_, &EditorController::commandFinished, this, &MainWindow::showCommandFinished);
  connect(&controller_, &EditorController::upgradeFinished, this, &MainWindow::showUpgradeFinished);
  // The status line is replaced only in the bootloader state and only once the flash has been
  // read, so while it is still NotRead the earlier text stays.
  connect(&controller_, &EditorController::flashFindingsChanged, this, [this] {
    showFlashFindings();
    // The status line says what was found once the flash has been read.
    if (controller_.state() == ConnectionState::Bootloader &&
        controller_.flashFindings().holds != FlashFindings::Holds::NotRead)
      outcomeLabel->setText(bootloaderStatus());
  });
  // stateChanged has two receivers. Qt calls them in the order they were connected, so
  // showAvailability runs before showFlashFindings on each state change.
  connect(&controller_, &EditorController::stateChanged, this, &MainWindow::showFlashFindings);

  // A filter on the application receives key presses for every window before the target widget
  // does. The destructor removes it because the application object outlives this window.
  qApp->installEventFilter(this);
  move(37, 31);
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

void MainWindow::buildMenus() {
  QMenuBar* bar = menuBar();
  fileMenu = bar->addMenu(QStringLiteral("File"));
  fileMenu->setObjectName(QStringLiteral("fileMenu"));
  loadPresetAction = menuItem(fileMenu, "loadPresetAction", "Load Preset");
  savePresetAction = menuItem(fileMenu, "savePresetAction", "Save Preset");
  // PresetTools gets the File menu while it is being filled, so its items come after Save Preset
  // and before the separator and Quit.
  presetTools_ = std::make_unique<PresetTools>(controller_, dialogs_, fileMenu);
  fileMenu->addSeparator();
  quitAction = menuItem(fileMenu, "quitAction", "Quit");
  // QKeySequence::Quit is the platform's standard quit key. The application context lets it fire
  // from any window of the editor, not only this one.
  quitAction->setShortcut(QKeySequence::Quit);
  quitAction->setShortcutContext(Qt::ApplicationShortcut);

  editMenu = bar->addMenu(QStringLiteral("Edit"));
  editMenu->setObjectName(QStringLiteral("editMenu"));
  // Undo and Redo start disabled; the editsChanged handler below enables them from canUndo and
  // canRedo.
  undoAction = menuItem(editMenu, "undoAction", "Undo", false);
  undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  redoAction = menuItem(editMenu, "redoAction", "Redo", false);
  redoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
  // The keys work from the panel too, where the player turns the dials.
  for (QAction* a : {undoAction, redoAction}) a->setShortcutContext(Qt::ApplicationShortcut);

  connectionMenu = bar->addMenu(QStringLiteral("Connection"));
  connectionMenu->setObjectName(QStringLiteral("connectionMenu"));
  scanAction = menuItem(connectionMenu, "scanAction", "Scan");
  connectAction = menuItem(connectionMenu, "connectAction", "Connect");
  disconnectAction = menuItem(connectionMenu, "disconnectAction", "Disconnect", false);

  settingsMenu = bar->addMenu(QStringLiteral("Settings"));
  settingsMenu->setObjectName(QStringLiteral("settingsMenu"));
  // The Look and MIDI channel submenus are created empty here.
  lookMenu = settingsMenu->addMenu(QStringLiteral("Look"));
  lookMenu->setObjectName(QStringLiteral("lookMenu"));
  midiMenu = settingsMenu->addMenu(QStringLiteral("MIDI"));
  midiMenu->setObjectName(QStringLiteral("midiMenu"));
  midiChannelMenu = midiMenu->addMenu(QStringLiteral("Channel"));
  midiChannelMenu->setObjectName(QStringLiteral("midiChannelMenu"));
  uploadTuningDataAction = menuItem(settingsMenu, "uploadTuningDataAction", "Upload Tuning Data", false);

  firmwareUpgradeMenu = bar->addMenu(QStringLiteral("Firmware Upgrade"));
  firmwareUpgradeMenu->setObjectName(QStringLiteral("firmwareUpgradeMenu"));
  upgradeModeAction = menuItem(firmwareUpgradeMenu, "upgradeModeAction", "Upgrade Mode");
  // Checkable, so each trigger flips its check state before upgradeModeToggled runs.
  upgradeModeAction->setCheckable(true);
  startFirmwareUpgradeAction =
      menuItem(firmwareUpgradeMenu, "startFirmwareUpgradeAction", "Start Firmware Upgrade", false);

  infoMenu = bar->addMenu(QStringLiteral("Info"));
  infoMenu->setObjectName(QStringLiteral("infoMenu"));
  supportAction = menuItem(infoMenu, "supportAction", "Support");
  // The version, newer-version and serial items are disabled, so they only show text.
  editorVersionAction = menuItem(infoMenu, "editorVersionAction", "Editor Version: ", false);
  newVersionAction = menuItem(infoMenu, "newVersionAction", "New version available:", false);
  updateNowAction = menuItem(infoMenu, "updateNowAction", "Update Now", false);
  showUpdateMessageAction = menuItem(infoMenu, "showUpdateMessageAction", "Show Update Message");
  showUpdateMessageAction->setCheckable(true);
  serialNumberAction = menuItem(infoMenu, "serialNumberAction", "Device Serial: ", false);
  infoMenu->addSeparator();
  aboutAction = menuItem(infoMenu, "aboutAction", "About");

  // aboutToShow fires each time the Info menu opens, so infoMenuShown can refresh the items just
  // before they are seen.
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
  // Quit goes through close(), so closeEvent decides whether the window really closes.
  connect(quitAction, &QAction::triggered, this, &QWidget::close);
  connect(undoAction, &QAction::triggered, &controller_, &EditorController::undo);
  connect(redoAction, &QAction::triggered, &controller_, &EditorController::redo);
  // Both flags are read again on every change, so they always follow the controller's undo stack.
  connect(&controller_, &EditorController::editsChanged, this, [this] {
    undoAction->setEnabled(controller_.canUndo());
    redoAction->setEnabled(controller_.canRedo());
  });
  connect(aboutAction, &QAction::triggered, this, &MainWindow::aboutClicked);
}

void MainWindow::buildClientArea() {
  deviceLabel = namedLabel("deviceLabel", "No device found");
  firmwareVersionLabel = namedLabel("firmwareVersionLabel", "Device Firmware Version: ");
  statusLabel = namedLabel("statusLabel", "Status: ");
  uploadButton = pushButton("uploadButton", "Upload Selected", false);
  requestButton = pushButton("requestButton", "Request", false);
  saveParametersButton = pushButton("saveParametersButton", "Save Parameters", false);
  assignButton = pushButton("assignButton", "Assign", false);
  setFootswitchModeButton = pushButton("setFootswitchModeButton", "Set Footswitch Mode", false);
  setTuningButton = pushButton("setTuningButton", "Set Tuning", false);
  // These two buttons are enabled but hidden; per the header, showFlashFindings shows the one that
  // fits what the flash holds.
  restartPedalButton = pushButton("restartPedalButton", "Restart the pedal", true);
  restartPedalButton->setVisible(false);
  offerUpgradeButton = pushButton("offerUpgradeButton", "Upgrade the firmware", true);
  offerUpgradeButton->setVisible(false);
  effectList = new QListWidget;
  effectList->setObjectName(QStringLiteral("effectList"));
  // A fixed size keeps the list from taking part in the layout's stretching.
  effectList->setFixedSize(154, 168);
  effectList->setAccessibleName(QStringLiteral("Effects"));

  auto* left = new QVBoxLayout;
  left->setSpacing(4);
  for (QLabel* l : {deviceLabel, firmwareVersionLabel, statusLabel}) {
    l->setMinimumWidth(176);
    left->addWidget(l);
  }
  // The order of this list is the top-to-bottom order of the buttons, with the two recovery
  // buttons first.
  for (QPushButton* b : {restartPedalButton, offerUpgradeButton, uploadButton, requestButton, saveParametersButton,
                         assignButton, setFootswitchModeButton, setTuningButton})
    left->addWidget(b);
  // The stretch takes the spare height, so the controls stay packed at the top.
  left->addStretch();

  auto* central = new QWidget;
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(8, 8, 8, 8);
  // Only the left column has a stretch factor, so the fixed-size effect list keeps its size and
  // sits at the top.
  row->addLayout(left, 1);
  row->addWidget(effectList, 0, Qt::AlignTop);
  central->setMinimumSize(354, 217);  // grows with the controls in looks with more padding
  setCentralWidget(central);
  // The status bar: what the last command did, what the pedal is busy with, or what to
  // do next while no pedal is connected.
  outcomeLabel = namedLabel("outcomeLabel", kNoPedalHint);
  outcomeLabel->setWordWrap(true);
  statusBar()->addWidget(outcomeLabel, 1);
  statusBar()->setSizeGripEnabled(false);
  // SetFixedSize pins the window to its layout's size hint, so it grows or shrinks with its
  // contents but cannot be resized by hand. The size grip is turned off to match.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  connect(uploadButton, &QPushButton::clicked, this, &MainWindow::uploadClicked);
  connect(requestButton, &QPushButton::clicked, this, &MainWindow::requestClicked);
  connect(saveParametersButton, &QPushButton::clicked, this, &MainWindow::saveParametersClicked);
  connect(assignButton, &QPushButton::clicked, this, &MainWindow::assignClicked);
  connect(setFootswitchModeButton, &QPushButton::clicked, this, &MainWindow::setFootswitchModeClicked);
  connect(setTuningButton, &QPushButton::clicked, this, &MainWindow::setTuningClicked);
  connect(effectList, &QListWidget::itemClicked, this, &MainWindow::effectClicked);
  connect(restartPedalButton, &QPushButton::clicked, this, &MainWindow::restartPedalClicked);
  // The click is handed on as the window's own signal; whoever handles firmwareUpgradeRequested
  // runs the upgrade.
  connect(offerUpgradeButton, &QPushButton::clicked, this, &MainWindow::firmwareUpgradeRequested);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Once allowClose has set quitting_, a close is accepted at once.
  if (quitting_) return event->accept();
  // Whoever built the editor ends it, stopping what runs first.
  event->ignore();
  emit quitRequested();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Ctrl+Shift+P anywhere in the main window shows the debug console; other modifiers
  // are not examined.
  if (event->type() == QEvent::KeyPress) {
    // Up and Down in the effect list move its selection by exactly one entry.
    const int pressed = static_cast<QKeyEvent*>(event)->key();
    // Returning true consumes the key, so the list's own arrow handling does not move the
    // selection a second time.
    if (watched == effectList && (pressed == Qt::Key_Up || pressed == Qt::Key_Down)) {
      moveSelection(pressed);
      return true;
    }
    // qobject_cast gives null for objects that are not widgets, so their key events skip the
    // console check.
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    const auto mods = key->modifiers();
    // window() == this limits the shortcut to widgets inside the main window, so Ctrl+Shift+P in
    // another window reaches that window.
    if (widget && widget->window() == this && key->key() == Qt::Key_P &&
        (mods & Qt::ControlModifier) && (mods & Qt::ShiftModifier)) {
      emit consoleRequested();
      return true;
    }
  }
  // Everything not handled above goes on to its target as usual.
  return QMainWindow::eventFilter(watched, event);
}

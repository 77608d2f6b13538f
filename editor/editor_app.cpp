#include "editor/editor_app.h"

#include <QApplication>
#include <QFont>
#include <QLayout>
#include <QStyle>
#include <QWidget>

#include "editor/console_window.h"
#include "webupdate/https_client.h"
#include "editor/editor_controller.h"
#include "link/demo_pedal.h"
#include "editor/dialogs.h"
#include "editor/firmware_window.h"
#include "editor/panel_window.h"
#include "editor/main_window.h"
#include "editor/new_version_window.h"
#include "editor/update_check.h"
#include "editor/updater_maintenance.h"
#include "editor/user_settings.h"
#include "editor/window_places.h"
#include "link/serial/serial_ft_driver.h"
#include "resources/carried_resources.h"
#include "webupdate/program_starter.h"

namespace {
std::unique_ptr<marrowen::FtDriver> makeDriver(const EditorOptions& options) {
  if (options.driver) return nullptr;
  if (options.demo) {
    const QByteArray six = readCarriedResource(QStringLiteral("FIRMWARE_6")).value_or(QByteArray());
    return marrowen::makeDemoDriver(std::span(reinterpret_cast<const std::uint8_t*>(six.constData()),
                                              static_cast<std::size_t>(six.size())));
  }
  return std::make_unique<marrowen::SerialFtDriver>();
}

}  // namespace

EditorApp::EditorApp(const EditorOptions& options)
    : options_(options),
      ownDialogs_(options.dialogs ? nullptr : std::make_unique<QtDialogs>()),
      dialogs_(options.dialogs ? options.dialogs : ownDialogs_.get()),
      ownDriver_(makeDriver(options)),
      controller_(std::make_unique<EditorController>(options.driver ? *options.driver : *ownDriver_, *dialogs_)) {
  mainWindow_ = std::make_unique<MainWindow>(*controller_, *dialogs_, options.demo);
  places_ = std::make_unique<WindowPlaces>(mainWindow_.get(), WindowPlaces::defaultFile());
  places_->watch(mainWindow_.get(), true);
  mainWindow_->startUp();
  controller_->host().setLog([this](std::string_view line, bool scroll) {
    const QString text = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    if (scroll)
      consoleWindow()->debugLog(text);
    else
      consoleWindow()->appendLogLine(text);
  });
  QObject::connect(mainWindow_.get(), &MainWindow::consoleRequested, [this] { consoleWindow()->show(); });
  QObject::connect(mainWindow_.get(), &MainWindow::firmwareUpgradeRequested, [this] { openFirmwareWindow(); });
  QObject::connect(mainWindow_.get(), &MainWindow::lookChanged, [this] { relayOutWindows(); });
  QObject::connect(mainWindow_.get(), &MainWindow::quitRequested, [this] { quit(); });
  QObject::connect(controller_.get(), &EditorController::effectChosen, [this](const QString& effect) { showPanel(effect); });

  updaterMaintenanceWindow_ =
      std::make_unique<UpdaterMaintenanceWindow>(*dialogs_, [this](const QString& line) { debugLog(line); });
  if (!options.starter) ownStarter_ = std::make_unique<SystemProgramStarter>();
  updateCheck_ = std::make_unique<UpdateCheck>(*dialogs_, *updaterMaintenanceWindow_,
                                               options.starter ? *options.starter : *ownStarter_);
  updateCheck_->setNotice([this] { return newVersionWindow(); });
  QObject::connect(mainWindow_.get(), &MainWindow::updateNowRequested, [this] { updateCheck_->updateNow(); });

  // With every window's maker in place: sizes for the look, and the web version check.
  mainWindow_->fitToLook();
  UpdateCheck& check = *updateCheck_;
  QObject::connect(&check, &UpdateCheck::menuChanged, mainWindow_.get(), [this, &check] {
    mainWindow_->showNewVersion(check.newAppVersionText(), check.updateNowEnabled());
  });
  // The updater replaces the editor: every window closes and the program ends.
  QObject::connect(&check, &UpdateCheck::closeEditor, mainWindow_.get(), [] {
    QApplication::closeAllWindows();
    QCoreApplication::quit();
  });
  check.setShowUpdateMessage(mainWindow_->showUpdateMessage());
  // In --demo no web version check runs; the menu says so rather than show an empty text.
  if (options.webVersionCheck && !options.demo)
    check.start();
  else
    mainWindow_->showNewVersion(options.demo ? QStringLiteral("New version available: not checked in --demo")
                                             : QStringLiteral("New version available: not checked"),
                                false);
  // Support opens the maker's page on the update server; a build without one has none.
  const HttpsClient server(check.server());
  mainWindow_->setSupportPage(server.settings().hasServer() ? server.urlOf(QStringLiteral("/contact-us/")) : QUrl());
}

FirmwareWindow* EditorApp::firmwareWindow() {
  if (!firmwareWindow_) {
    firmwareWindow_ = std::make_unique<FirmwareWindow>(*controller_, *dialogs_);
    places_->watch(firmwareWindow_.get(), false);
  }
  return firmwareWindow_.get();
}

ConsoleWindow* EditorApp::consoleWindow() {
  if (!consoleWindow_) {
    consoleWindow_ = std::make_unique<ConsoleWindow>(*controller_, *dialogs_);
    places_->watch(consoleWindow_.get(), true);
  }
  return consoleWindow_.get();
}

NewVersionWindow* EditorApp::newVersionWindow() {
  if (!newVersionWindow_) {
    newVersionWindow_ = std::make_unique<NewVersionWindow>(
        *dialogs_, [this](const QString& line) { debugLog(line); }, mainWindow_.get());
    newVersionWindow_->setLaunchUpdate([this] { updateCheck_->launchUpdateFromNotice(); });
    newVersionWindow_->setSettingsFolder(UserSettings().settingsFolder());
  }
  return newVersionWindow_.get();
}

PanelWindow* EditorApp::panelWindow() {
  if (!panelWindow_) {
    panelWindow_ = std::make_unique<PanelWindow>(*controller_, *dialogs_);
    places_->watch(panelWindow_.get(), false);
    mainWindow_->addAction(panelWindow_->abAction());  // Ctrl+B in the main window too
  }
  return panelWindow_.get();
}

EditorApp::~EditorApp() {
  places_->keepAll();
  controller_->host().setLog({});
}

void EditorApp::showPanel(const QString& effect) {
  PanelWindow* panel = panelWindow();
  if (panel->isVisible()) panel->close();
  // Beside the main window as long as the screen has room there, and whole on it: once
  // before showing, so it appears there, and again by its real size.
  places_->placeBesideMainWindow(panel);
  panel->show();  // showing takes the addresses from the effect's image
  places_->placeBesideMainWindow(panel);
  panel->setWindowTitle(effect);
}

void EditorApp::quit() {
  // The firmware window asks before a flash is stopped.
  if (firmwareWindow_ && firmwareWindow_->upgrading() && !firmwareWindow_->close()) return;
  controller_->cancelWait();
  // Hidden, not closed: the console only hides when closed, and nothing else may stay.
  for (QWidget* window : QApplication::topLevelWidgets()) window->hide();
  mainWindow_->allowClose();
  // The command on its way returns first (cancelled); then the main loop ends.
  QCoreApplication::quit();
}

void EditorApp::openFirmwareWindow() {
  FirmwareWindow* window = firmwareWindow();
  window->open();
  places_->centreOnMainWindow(window);  // placed by its real size, once laid out
}

void EditorApp::relayOutWindows() {
  for (QWidget* window : std::initializer_list<QWidget*>{mainWindow_.get(), panelWindow_.get(),
                                                          consoleWindow_.get(), firmwareWindow_.get()}) {
    if (!window) continue;  // not made yet: it will be made in the look in force
    // Fonts and sizes that the earlier look's sheet set are dropped and taken afresh. The
    // toolkit keeps a sheet's font on the viewports of scrolling views: they are told to
    // inherit again and restyled.
    for (QWidget* child : window->findChildren<QWidget*>()) {
      if (child->objectName() == QLatin1String("qt_scrollarea_viewport")) {
        child->setFont(QFont());
        child->style()->unpolish(child);
        child->style()->polish(child);
      }
      child->updateGeometry();
    }
    if (window->layout()) window->layout()->activate();
    if (window == consoleWindow_.get())
      window->resize(std::max(ConsoleWindow::kDesignWidth, window->sizeHint().width()), window->height());
    else
      window->adjustSize();
    if (window->isVisible()) places_->fitOnScreen(window);
  }
  // The main window may have grown over the panel beside it.
  places_->followMainWindow();
}

void EditorApp::debugLog(const QString& text) { consoleWindow()->debugLog(text); }

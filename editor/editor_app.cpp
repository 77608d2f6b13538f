#include "editor/editor_app.h"

#include <QFont>
#include <QLayout>
#include <QStyle>
#include <QWidget>

#include "core/algorithm_catalogue.h"
#include "resources/carried_resources.h"
#include "editor/console_window.h"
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
#include "webupdate/program_starter.h"

namespace {
std::unique_ptr<marrowen::FtDriver> makeDriver(const EditorOptions& options) {
  if (options.driver) return nullptr;
  if (options.demo) return marrowen::makeDemoDriver();
  return std::make_unique<marrowen::SerialFtDriver>();
}

}  // namespace

EditorApp::EditorApp(const EditorOptions& options)
    : options_(options),
      ownDialogs_(options.dialogs ? nullptr : std::make_unique<QtDialogs>()),
      dialogs_(options.dialogs ? options.dialogs : ownDialogs_.get()),
      ownDriver_(makeDriver(options)),
      transport_(options.driver ? *options.driver : *ownDriver_, host_),
      link_(transport_, host_),
      session_(transport_, link_, host_) {
  mainWindow_ = std::make_unique<MainWindow>(*this);
  places_ = std::make_unique<WindowPlaces>(mainWindow_.get(), WindowPlaces::defaultFile());
  places_->watch(mainWindow_.get(), true);
  mainWindow_->formCreate();
  host_.setLog([this](std::string_view line, bool scroll) {
    const QString text = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    if (scroll)
      debugLog(text);
    else
      appendLogLine(text);
  });
  updaterMaintenanceWindow_ =
      std::make_unique<UpdaterMaintenanceWindow>(*dialogs_, [this](const QString& line) { debugLog(line); });
  if (!options.starter) ownStarter_ = std::make_unique<SystemProgramStarter>();
  updateCheck_ = std::make_unique<UpdateCheck>(*dialogs_, *updaterMaintenanceWindow_,
                                               options.starter ? *options.starter : *ownStarter_);
  updateCheck_->setNotice([this] { return newVersionWindow(); });
  mainWindow_->afterAllWindowsCreated();
}

FirmwareWindow* EditorApp::firmwareWindow() {
  if (!firmwareWindow_) {
    firmwareWindow_ = std::make_unique<FirmwareWindow>(*this);
    places_->watch(firmwareWindow_.get(), false);
  }
  return firmwareWindow_.get();
}

ConsoleWindow* EditorApp::consoleWindow() {
  if (!consoleWindow_) {
    consoleWindow_ = std::make_unique<ConsoleWindow>();
    consoleWindow_->setPedal(&session_, dialogs_,
                             [this](const marrowen::CommandResult& result) { mainWindow_->showOutcome(result); });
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
    panelWindow_ = std::make_unique<PanelWindow>(*this);
    places_->watch(panelWindow_.get(), false);
  }
  return panelWindow_.get();
}

EditorApp::~EditorApp() {
  places_->keepAll();
  host_.setLog({});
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
}

bool EditorApp::deviceConnected() const { return mainWindow_->connection().deviceConnected; }

void EditorApp::debugLog(const QString& text) { consoleWindow()->debugLog(text); }

void EditorApp::appendLogLine(const QString& text) { consoleWindow()->appendLogLine(text); }

bool EditorApp::loadResourceLines(const QString& name) {
  const std::optional<QByteArray> bytes = readCarriedResource(name);
  if (!bytes) {
    dialogs_->message(QStringLiteral("Resource %1 not found").arg(name));
    return false;
  }
  resourceLines.clear();
  for (const std::string& line : marrowen::splitLines(bytes->toStdString()))
    resourceLines << QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
  return true;
}

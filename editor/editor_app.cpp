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
  // The windows in their fixed order; the main window's creation handler runs before
  // any other window exists and therefore logs nothing.
  mainWindow_ = std::make_unique<MainWindow>(*this);
  mainWindow_->formCreate();
  firmwareWindow_ = std::make_unique<FirmwareWindow>(*this);
  consoleWindow_ = std::make_unique<ConsoleWindow>();
  host_.setLog([console = consoleWindow_.get()](std::string_view line, bool scroll) {
    const QString text = QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
    if (scroll)
      console->debugLog(text);
    else
      console->appendLogLine(text);
  });
  consoleWindow_->setPedal(&session_, dialogs_,
                           [this](const marrowen::CommandResult& result) { mainWindow_->showOutcome(result); });
  panelWindow_ = std::make_unique<PanelWindow>(*this);
  const auto log = [this](const QString& line) { debugLog(line); };
  newVersionWindow_ = std::make_unique<NewVersionWindow>(*dialogs_, log, mainWindow_.get());
  updaterMaintenanceWindow_ = std::make_unique<UpdaterMaintenanceWindow>(*dialogs_, log);
  if (!options.starter) ownStarter_ = std::make_unique<SystemProgramStarter>();
  updateCheck_ = std::make_unique<UpdateCheck>(*dialogs_, *updaterMaintenanceWindow_,
                                               options.starter ? *options.starter : *ownStarter_);
  updateCheck_->setNotice(newVersionWindow_.get());
  places_ = std::make_unique<WindowPlaces>(mainWindow_.get(), WindowPlaces::defaultFile());
  places_->watch(mainWindow_.get(), true);
  places_->watch(consoleWindow_.get(), true);
  places_->watch(firmwareWindow_.get(), false);
  places_->watch(panelWindow_.get(), false);
  mainWindow_->afterAllWindowsCreated();
}

EditorApp::~EditorApp() {
  places_->keepAll();
  host_.setLog({});
}

void EditorApp::relayOutWindows() {
  for (QWidget* window : std::initializer_list<QWidget*>{mainWindow_.get(), panelWindow_.get(),
                                                          consoleWindow_.get(), firmwareWindow_.get()}) {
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

void EditorApp::debugLog(const QString& text) { consoleWindow_->debugLog(text); }

void EditorApp::appendLogLine(const QString& text) { consoleWindow_->appendLogLine(text); }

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

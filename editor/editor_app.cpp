#include "editor/editor_app.h"

#include "core/algorithm_catalogue.h"
#include "editor/carried_resources.h"
#include "editor/debug_console.h"
#include "editor/demo_pedal.h"
#include "editor/dialogs.h"
#include "editor/firmware_upgrade_window.h"
#include "editor/fx_settings_window.h"
#include "editor/main_window.h"
#include "editor/new_version_window.h"
#include "editor/update_check.h"
#include "editor/updater_maintenance.h"
#include "link/serial/serial_ft_driver.h"
#include "webupdate/program_starter.h"

namespace {
std::unique_ptr<marrowen::FtDriver> makeDriver(const EditorOptions& options) {
  if (options.driver) return nullptr;
  if (options.demo) return MakeDemoDriver();
  return std::make_unique<marrowen::SerialFtDriver>();
}

}  // namespace

EditorApp::EditorApp(const EditorOptions& options)
    : options_(options),
      ownDialogs_(options.dialogs ? nullptr : std::make_unique<QtDialogs>()),
      dialogs_(options.dialogs ? options.dialogs : ownDialogs_.get()),
      ownDriver_(makeDriver(options)),
      host_(*dialogs_),
      transport_(options.driver ? *options.driver : *ownDriver_, host_),
      link_(transport_, host_) {
  // The windows in their fixed order; the main window's creation handler runs before
  // any other window exists and therefore logs nothing.
  formMain_ = std::make_unique<TformMain>(*this);
  formMain_->FormCreate();
  formFirmwareUpgrade_ = std::make_unique<TformFirmwareUpgrade>(*this);
  formPrint_ = std::make_unique<TformPrint>();
  host_.setConsole(formPrint_.get());
  formPrint_->setPedal(&link_, dialogs_);
  formFXsettings_ = std::make_unique<TformFXsettings>(*this);
  const auto log = [this](const QString& line) { DebugLog(line); };
  formNewVersionMsg_ = std::make_unique<TformNewVersionMsg>(*dialogs_, log, formMain_.get());
  formUpdateUpdater_ = std::make_unique<TformUpdateUpdater>(*dialogs_, log);
  if (!options.starter) ownStarter_ = std::make_unique<SystemProgramStarter>();
  updateCheck_ = std::make_unique<UpdateCheck>(*dialogs_, *formUpdateUpdater_,
                                               options.starter ? *options.starter : *ownStarter_);
  updateCheck_->setNotice(formNewVersionMsg_.get());
  formMain_->AfterAllWindowsCreated();
}

EditorApp::~EditorApp() {
  host_.setConsole(nullptr);
}

bool EditorApp::DeviceConnected() const { return formMain_->connection().DeviceConnected; }

void EditorApp::DebugLog(const QString& text) { formPrint_->DebugLog(text); }

void EditorApp::AppendLogLine(const QString& text) { formPrint_->AppendLogLine(text); }

bool EditorApp::LoadResourceLines(const QString& name) {
  const std::optional<QByteArray> bytes = ReadCarriedResource(name);
  if (!bytes) {
    dialogs_->message(QStringLiteral("Resource %1 not found").arg(name));
    return false;
  }
  ResourceLines.clear();
  for (const std::string& line : marrowen::SplitLines(bytes->toStdString()))
    ResourceLines << QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()));
  return true;
}

// Marrowen_Win_Updater: reads no arguments; works in its own folder, the editor's.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

#include "build_version.h"
#include "updater/updater_window.h"
#include "webupdate/https_client.h"
#include "webupdate/program_starter.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Marrowen_Win_Updater"));
  const QString folder = QCoreApplication::applicationDirPath();
  QDir::setCurrent(folder);

  SystemProgramStarter starter;
  UpdaterWindow* shown = nullptr;
  auto showMessage = [&shown](const QString& text) {
    QMessageBox::information(shown, QStringLiteral("Marrowen_Win_Updater"), text);
  };
  // Run as root, set-id or through pkexec, the updater takes no address from its environment.
  UpdaterWindow window(folder,
                     ServerSettings::forThisBuild(QByteArray("Marrowen_Win_Updater/") + marrowen::kUpdaterFileVersion),
                     showMessage, starter);
  shown = &window;
  QObject::connect(&window, &UpdaterWindow::finished, &app, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  window.show();
  QTimer::singleShot(0, &window, &UpdaterWindow::runUpdate);
  return app.exec();
}

// Starts the editor in every look against the demo pedal and saves pictures of its windows,
// so that the looks can be checked by eye, e.g. under a virtual X server:
//   look_gallery <folder>
// writes <folder>/look<N>-main.png, -panel.png, -main-and-panel.png, -console.png and
// -firmware.png for N = 0..7.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>

#include "editor/find_widget.h"
#include "core/preset_file.h"
#include "editor/console_window.h"
#include "editor/dialogs.h"
#include "editor/editor_app.h"
#include "editor/editor_controller.h"
#include "editor/firmware_window.h"
#include "editor/panel_window.h"
#include "editor/looks.h"
#include "editor/main_window.h"
#include "files/whole_file_writer.h"

namespace {

// Prints what the editor would have shown in a message box, and answers Yes.
class PrintingDialogs final : public Dialogs {
 public:
  void message(const QString& text) override { std::printf("message: %s\n", qPrintable(text)); }
  bool confirm(const QString&) override { return true; }
  QString openFile(const FileRequest&) override { return {}; }
  QString saveFile(const FileRequest&) override { return {}; }
};

void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

bool save(QWidget* window, const QString& path) {
  settle();
  if (window->grab().save(path)) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

// The main window and the panel as they stand on the screen, in one picture.
bool saveSideBySide(QWidget* main, QWidget* panel, const QString& path) {
  settle();
  const QRect mainRect = main->frameGeometry();
  const QRect panelRect = panel->frameGeometry();
  const QRect both = mainRect.united(panelRect);
  QImage image(both.size(), QImage::Format_RGB32);
  image.fill(QColor(0x30, 0x30, 0x30));
  QPainter painter(&image);
  painter.drawPixmap(main->geometry().topLeft() - both.topLeft(), main->grab());
  painter.drawPixmap(panel->geometry().topLeft() - both.topLeft(), panel->grab());
  painter.end();
  if (image.save(path)) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

// The saved look is applied at start-up, as for a player whose "style.txt" names it.
void keepLook(const QString& home, int look) {
  const QString folder = QDir(home).filePath(QStringLiteral("Documents/") +
                                             QString::fromUtf8(marrowen::kMakerFolderName.data(),
                                                               marrowen::kMakerFolderName.size()));
  QDir().mkpath(folder);
  const WriteOutcome written = writeWholeFile(QDir(folder).filePath(QStringLiteral("style.txt")), QByteArray::number(look));
  if (!written) std::fprintf(stderr, "cannot keep the look: %s\n", qPrintable(written.reason));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
  QDir().mkpath(out);
  QTemporaryDir home;  // keeps the player's own settings untouched
  qputenv("HOME", home.path().toUtf8());
  qunsetenv("XDG_CONFIG_HOME");

  PrintingDialogs dialogs;
  bool ok = true;
  for (int look = 0; look < kLookCount; ++look) {
    keepLook(home.path(), look);
    EditorOptions options;
    options.demo = true;
    options.dialogs = &dialogs;
    options.webVersionCheck = false;
    EditorApp editor(options);
    MainWindow* main = editor.mainWindow();
    main->show();
    chooseMenuItem(main, "connectAction");
    clickListEntry(findWidget<QListWidget>(main, "effectList"), 0);
    findWidget<QPushButton>(main, "requestButton")->click();
    editor.consoleWindow()->show();
    editor.firmwareWindow()->open();
    const QString prefix = QDir(out).filePath(QStringLiteral("look%1-").arg(look));
    ok = save(main, prefix + "main.png") && ok;
    ok = save(editor.panelWindow(), prefix + "panel.png") && ok;
    ok = saveSideBySide(main, editor.panelWindow(), prefix + "main-and-panel.png") && ok;
    ok = save(editor.consoleWindow(), prefix + "console.png") && ok;
    ok = save(editor.firmwareWindow(), prefix + "firmware.png") && ok;
  }
  return ok ? 0 : 1;
}

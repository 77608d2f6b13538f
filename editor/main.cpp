// Marrowen_Editor: start-up.
#include <QApplication>
#include <cstring>

#include "editor/editor_app.h"
#include "editor/main_window.h"
#include "editor/shown_report.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Marrowen_Editor"));
  QApplication::setApplicationDisplayName(QStringLiteral("Marrowen Editor"));

  EditorOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--demo") == 0) options.demo = true;
  }
  EditorApp editor(options);
  reportWhenShown(editor.mainWindow());
  editor.mainWindow()->show();
  return QApplication::exec();
}

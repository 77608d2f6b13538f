// Marrowen_Editor: start-up.
#include <QApplication>
#include <cstring>

#include "editor/editor_app.h"
#include "editor/main_window.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Marrowen_Editor"));
  QApplication::setApplicationDisplayName(QStringLiteral("Marrowen Editor"));

  EditorOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--demo") == 0) options.demo = true;
  }
  EditorApp editor(options);
  editor.mainWindow()->show();
  return QApplication::exec();
}

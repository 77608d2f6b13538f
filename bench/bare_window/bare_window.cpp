// The start-up benchmark's floor: a bare Qt Widgets main window with a menu bar and a few
// controls, built and linked like the editor, that reports when it is first shown.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/shown_report.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QMainWindow window;
  window.menuBar()->addMenu(QStringLiteral("File"));
  auto* central = new QWidget(&window);
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(new QLabel(QStringLiteral("Bare window"), central));
  layout->addWidget(new QPushButton(QStringLiteral("Button"), central));
  window.setCentralWidget(central);
  reportWhenShown(&window);
  window.show();
  return QApplication::exec();
}

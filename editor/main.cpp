// Marrowen_Editor: start-up.
#include <QApplication>
#include <QCommandLineParser>
#include <QStringList>
#include <cstdio>

#include "build_version.h"
#include "editor/editor_app.h"
#include "editor/main_window.h"
#include "editor/shown_report.h"

int main(int argc, char* argv[]) {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Editor for the Marrowen MK3 sub-octave pedal."));
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  const QCommandLineOption demo(QStringLiteral("demo"),
                                QStringLiteral("Use an emulated pedal instead of the USB bridges, to try every "
                                               "command without hardware."));
  parser.addOption(demo);
  // --help and --version answer before the window system is opened, so they also work
  // on a terminal without a display.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  parser.parse(arguments);
  if (parser.isSet(help)) {
    std::fputs(qPrintable(parser.helpText().replace(QStringLiteral("<executable_name>"),
                                                    QStringLiteral("Marrowen_Editor"))),
               stdout);
    return 0;
  }
  if (parser.isSet(version)) {
    std::printf("Marrowen_Editor %s\n", marrowen::kEditorFileVersion);
    return 0;
  }

  // The toolkit takes its own options (-platform, -style ...) out first; anything else
  // unknown ends the program with a message.
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Marrowen_Editor"));
  QApplication::setApplicationDisplayName(QStringLiteral("Marrowen Editor"));
  QApplication::setApplicationVersion(QString::fromLatin1(marrowen::kEditorFileVersion));
  parser.process(application);

  EditorOptions options;
  options.demo = parser.isSet(demo);
  // The window system adds the display name to every title; with the main window's own
  // demo title that read "Marrowen Editor (demo pedal) — Marrowen Editor".
  if (options.demo) QApplication::setApplicationDisplayName(QStringLiteral("Marrowen Editor (demo pedal)"));
  EditorApp editor(options);
  reportWhenShown(editor.mainWindow());
  editor.mainWindow()->show();
  return QApplication::exec();
}

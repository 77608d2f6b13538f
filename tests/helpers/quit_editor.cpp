// A whole editor on a timed emulated pedal that the player leaves with File > Quit in one
// of several states, for the test that Quit ends the process from any of them. It prints
// the questions and messages it shows, "visible: NAME" for each window still on screen
// after the main loop ended, then "ended"; it ends with 3 if it is still running after 30 s.
// Argument: the state (main, panel, console, firmware, request, flash).
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "editor/dialogs.h"
#include "tests/helpers/saying_dialogs.h"
#include "editor/editor_app.h"
#include "editor/firmware_window.h"
#include "editor/main_window.h"
#include "link/emulated_driver.h"
#include "pedal/workshop_pedal.h"

namespace {
template <typename T>
T* named(QObject* root, const char* name) {
  T* found = root->findChild<T*>(QString::fromLatin1(name));
  if (!found) {
    say(QStringLiteral("no control named ") + name);
    std::_Exit(4);
  }
  return found;
}
}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 2) return 2;
  const QString state = QString::fromLocal8Bit(argv[1]);

  marrowen::pedal::WorkshopPedal pedal(true);
  marrowen::EmulatedFtDriver driver;
  driver.addDevice(pedal.device, "MK3QUIT1");
  SayingDialogs dialogs;
  EditorOptions options;
  options.driver = &driver;
  options.dialogs = &dialogs;
  options.webVersionCheck = false;
  {
    EditorApp editor(options);
    MainWindow* main = editor.mainWindow();
    main->show();
    auto trigger = [main](const char* name) { named<QAction>(main, name)->trigger(); };
    auto quitSoon = [&](int ms) { QTimer::singleShot(ms, main, [trigger] { trigger("quitAction"); }); };

    // The player's road, taken once the main loop runs, as clicks are.
    QTimer::singleShot(0, main, [&] {
      if (state == "panel" || state == "request") {
        trigger("connectAction");
        auto* effects = named<QListWidget>(main, "effectList");
        QTest::mouseClick(effects->viewport(), Qt::LeftButton, Qt::NoModifier,
                          effects->visualItemRect(effects->item(0)).center());
      }
      if (state == "panel") named<QPushButton>(main, "requestButton")->click();
      if (state == "console") QTest::keyClick(main, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
      if (state == "firmware" || state == "flash") {
        trigger("upgradeModeAction");
        trigger("connectAction");
        trigger("startFirmwareUpgradeAction");
      }
      for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible()) say("open: " + window->objectName());

      if (state == "request") {
        // The pedal is slow to answer: Quit comes while the Request waits.
        pedal.device->replyFaults().extraDelayMs = 20000;
        quitSoon(300);
        named<QPushButton>(main, "requestButton")->click();
      } else if (state == "flash") {
        auto* choice = named<QComboBox>(editor.firmwareWindow(), "firmwareBox");
        choice->setCurrentIndex(choice->findText("Firmware_6"));
        quitSoon(1000);
        named<QPushButton>(editor.firmwareWindow(), "upgradeButton")->click();
      } else {
        quitSoon(0);
      }
    });
    QTimer::singleShot(30000, [] {
      say("still running");
      std::_Exit(3);
    });
    const int result = QApplication::exec();
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->isVisible()) say("visible: " + window->objectName());
    say("ended");
    return result;
  }
}

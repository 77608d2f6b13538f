// Every text of the main window and the parameter panel stays whole in every look.
#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QHash>
#include <QImage>
#include <QListWidget>
#include <cmath>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

#include "editor/find_widget.h"
#include "core/preset_file.h"
#include "editor/firmware_window.h"
#include "editor/panel_window.h"
#include "editor/looks.h"
#include "editor/switch_widget.h"
#include "editor_fixture.h"
#include "file_bytes.h"

namespace {

class WindowFitTest : public EditorFixture {
 protected:
  void SetUp() override { addPedal(); }
  void TearDown() override {
    EditorFixture::TearDown();
    qApp->setStyleSheet(QString());
  }

  // Starts with the main window and the panel on screen, connected and filled by Request.
  void startShowing() {
    startEditor();
    main->show();
    chooseMenuItem(main, "connectAction");
    clickListEntry(findWidget<QListWidget>(main, "effectList"), 0);
    findWidget<QPushButton>(main, "requestButton")->click();
  }

  // Names (or texts) of the widgets that are smaller than their texts need.
  static QStringList clipped(QWidget* window) {
    QApplication::processEvents();
    window->grab();  // lays out and polishes as for the screen
    QStringList found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
      if (!w->isVisible()) continue;
      // A lamp draws its state in bold right of the lamp, which is as high as the widget.
      if (auto* lamp = qobject_cast<SwitchWidget*>(w); lamp && lamp->isIndicator()) {
        QFont bold = lamp->font();
        bold.setBold(true);
        if (lamp->width() < lamp->height() + 1 + QFontMetrics(bold).horizontalAdvance(QStringLiteral("OFF")))
          found << lamp->objectName() + QStringLiteral(" cuts its state");
      }
      const bool textual = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLabel*>(w) ||
                           qobject_cast<QComboBox*>(w) || qobject_cast<QGroupBox*>(w);
      if (!textual) continue;
      const QSize need = w->minimumSizeHint();
      if (w->width() < need.width() || w->height() < need.height())
        found << QStringLiteral("%1 %2x%3 < %4x%5")
                     .arg(w->objectName().isEmpty() ? w->property("text").toString() : w->objectName())
                     .arg(w->width()).arg(w->height()).arg(need.width()).arg(need.height());
    }
    if (auto* list = window->findChild<QListWidget*>(QStringLiteral("effectList"))) {
      const int names = list->sizeHintForColumn(0) + 2 * list->frameWidth();
      if (list->width() < names) found << QStringLiteral("effectList narrower than its names");
    }
    return found;
  }

  void expectWhole(int look) {
    EXPECT_EQ(clipped(main), QStringList()) << "main window, look " << look;
    EXPECT_EQ(clipped(app->panelWindow()), QStringList()) << "panel, look " << look;
  }
};

TEST_F(WindowFitTest, MenuLooksKeepEveryTextWhole) {
  startShowing();
  expectWhole(0);
  for (QAction* item : findWidget<QMenu>(main, "lookMenu")->actions()) {
    item->trigger();
    expectWhole(item->text().toInt());
  }
}

// Every window lies whole on the 1366 x 768 screen the tests run on, frame included, in
// every look; the panel beside the main window moves when a look makes the main window
// grow, so that neither covers the other. (The console, over 700 pixels wide, cannot also
// stand beside them on this screen.)
TEST_F(WindowFitTest, EveryWindowStaysOnTheScreenInEveryLook) {
  startShowing();
  app->consoleWindow()->show();
  const QRect screen = main->screen()->availableGeometry();
  ASSERT_EQ(screen.size(), QSize(1366, 768));
  auto expectPlaced = [&](int look) {
    QApplication::processEvents();
    for (QWidget* window : std::initializer_list<QWidget*>{main, app->panelWindow(), app->consoleWindow()}) {
      EXPECT_TRUE(window->isVisible()) << window->objectName().toStdString();
      EXPECT_TRUE(screen.contains(window->frameGeometry())) << window->objectName().toStdString() << " in look " << look;
    }
    const QRect panel = app->panelWindow()->frameGeometry();
    EXPECT_FALSE(panel.intersects(main->frameGeometry())) << "look " << look;
    // Still beside it, back against it when the main window shrinks again.
    EXPECT_EQ(panel.topLeft(), main->frameGeometry().topRight() + QPoint(1, 0)) << "look " << look;
  };
  expectPlaced(0);
  // Look 2 first: its main window is the largest.
  QList<QAction*> looks = findWidget<QMenu>(main, "lookMenu")->actions();
  looks.move(2, 0);
  for (QAction* item : looks) {
    item->trigger();
    expectPlaced(item->text().toInt());
  }
}

// A panel the player moved away stays there through a look change, unless the main window
// grows over it.
TEST_F(WindowFitTest, APanelThePlayerMovedStaysWhereThePlayerPutIt) {
  startShowing();
  QList<QAction*> looks = findWidget<QMenu>(main, "lookMenu")->actions();
  PanelWindow* panel = app->panelWindow();
  panel->move(560, 120);
  looks[1]->trigger();
  QApplication::processEvents();
  EXPECT_EQ(panel->pos(), QPoint(560, 120));
  looks[2]->trigger();  // the main window grows to 600 and more pixels: over the panel
  QApplication::processEvents();
  EXPECT_FALSE(panel->frameGeometry().intersects(main->frameGeometry()));
  EXPECT_EQ(panel->frameGeometry().topLeft(), main->frameGeometry().topRight() + QPoint(1, 0));
  EXPECT_TRUE(main->screen()->availableGeometry().contains(panel->frameGeometry()));
}

// The firmware window opens centred on the main window and stays so, whole on the screen,
// as a look changes the main window's size.
TEST_F(WindowFitTest, TheFirmwareWindowStaysCentredOnTheMainWindowInEveryLook) {
  marrowen::pedal::EmulatedPedalOptions options;
  options.startInBootloader = true;
  addPedal("MK3B", "FT230X Basic UART", options);
  startEditor();
  main->show();
  chooseMenuItem(main, "upgradeModeAction");
  chooseMenuItem(main, "connectAction");
  chooseMenuItem(main, "startFirmwareUpgradeAction");
  FirmwareWindow* firmware = app->firmwareWindow();
  ASSERT_TRUE(firmware->isVisible());
  const QRect screen = main->screen()->availableGeometry();
  QList<QAction*> looks = findWidget<QMenu>(main, "lookMenu")->actions();
  looks.move(2, 0);
  for (QAction* item : looks) {
    item->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(screen.contains(firmware->frameGeometry())) << "look " << item->text().toStdString();
    const QPoint off = firmware->frameGeometry().center() - main->frameGeometry().center();
    EXPECT_LE(off.manhattanLength(), 2) << "look " << item->text().toStdString() << " off by " << off.x() << ","
                                        << off.y();
  }
}

// Contrast of what was drawn inside `area` of a rendered window: the colour most of the
// area has (the background) against the pixel that stands out most from it (the ink).
double drawnContrast(const QImage& image, const QRect& area) {
  auto luminance = [](QColor c) {
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  QHash<QRgb, int> counts;
  const QRect inside = area.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y)];
  QRgb background = 0;
  int most = -1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it)
    if (it.value() > most) most = it.value(), background = it.key();
  const double lb = luminance(QColor(background));
  double best = 1.0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    const double li = luminance(QColor(it.key()));
    best = std::max(best, (std::max(li, lb) + 0.05) / (std::min(li, lb) + 0.05));
  }
  return best;
}

// The texts a player reads, measured where they are drawn, in every look: labels, the
// switch lamps, the dial values (look 3 once wrote them white on the light grey behind the dials).
TEST_F(WindowFitTest, EveryTextIsReadableOnWhatIsBehindItInEveryLook) {
  startShowing();
  for (int look = 0; look < kLookCount; ++look) {
    ASSERT_TRUE(applyLook(look));
    for (QWidget* window : std::initializer_list<QWidget*>{main, app->panelWindow()}) {
      QApplication::processEvents();
      const QImage image = window->grab().toImage();
      for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        QRect text;
        QString name = w->objectName();
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().trimmed().isEmpty()) {
          text = label->contentsRect();
          if (name.isEmpty()) name = label->text();
        } else if (qobject_cast<SwitchWidget*>(w)) {
          text = w->rect();
        } else if (auto* dial = qobject_cast<DialWidget*>(w)) {
          const int h = dial->fontMetrics().height() + 2;
          text = QRect(0, dial->height() - h, dial->width(), h);
        } else {
          continue;
        }
        text.moveTopLeft(w->mapTo(window, text.topLeft()));
        EXPECT_GE(drawnContrast(image, text), 4.5) << name.toStdString() << " in look " << look;
      }
    }
  }
}

// A look change leaves no font of the earlier look behind.
TEST_F(WindowFitTest, ALookChangeLeavesNoFontBehind) {
  startShowing();
  app->consoleWindow()->show();
  QList<QAction*> looks = findWidget<QMenu>(main, "lookMenu")->actions();
  auto fonts = [&] {
    QApplication::processEvents();
    QStringList list;
    for (QWidget* window : std::initializer_list<QWidget*>{main, app->panelWindow(), app->consoleWindow()})
      for (QWidget* w : window->findChildren<QWidget*>())
        if (!w->objectName().isEmpty()) list << w->objectName() + ' ' + w->font().toString();
    list.sort();
    list << QStringLiteral("main %1x%2").arg(main->width()).arg(main->height())
         << QStringLiteral("panel %1x%2").arg(app->panelWindow()->width()).arg(app->panelWindow()->height());
    return list;
  };
  looks[0]->trigger();
  const QStringList before = fonts();
  looks[2]->trigger();
  ASSERT_NE(fonts(), before);
  looks[0]->trigger();
  EXPECT_EQ(fonts().join('\n').toStdString(), before.join('\n').toStdString());
}

TEST_F(WindowFitTest, WindowsComeBackWhereThePlayerLeftThem) {
  startShowing();
  app->consoleWindow()->show();
  app->consoleWindow()->move(300, 100);
  main->move(60, 80);
  app->consoleWindow()->hide();
  app.reset();
  startEditor();
  main->show();
  app->consoleWindow()->show();
  EXPECT_EQ(main->pos(), QPoint(60, 80));
  EXPECT_EQ(app->consoleWindow()->pos(), QPoint(300, 100));
}

TEST_F(WindowFitTest, TheStartupOnlyLookKeepsEveryTextWhole) {
  const QString maker = home.documents() + '/' + QString::fromUtf8(marrowen::kMakerFolderName.data(),
                                                                   marrowen::kMakerFolderName.size());
  writeBytes(maker + "/style.txt", "7");
  startShowing();
  ASSERT_EQ(qApp->styleSheet(), lookStyleSheet(7));
  expectWhole(7);
}

}  // namespace

#pragma once
// Where the editor's windows appear: always whole on the screen that holds the main
// window, at the places the player left them (kept per user in the system's place for
// program settings), the firmware window centred on the main window and the parameter
// panel beside it.
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <vector>

class QScreen;
class QWidget;

// The rectangle a window of `frame` size takes when moved as little as possible to lie
// whole within `area` (a window larger than the area keeps its top left corner in it).
QRect fitInto(const QRect& frame, const QRect& area);

// Where a panel of `size` goes beside `owner`: right of it, else left of it, else as
// close to the right as the area allows.
QPoint besidePosition(const QRect& owner, const QSize& size, const QRect& area);

class WindowPlaces final : public QObject {
 public:
  // `mainWindow` decides the screen; the places are kept in `file` (an ini file).
  WindowPlaces(QWidget* mainWindow, QString file);

  // Watches a top-level window: `remember` windows come back where they were left; all
  // of them are kept whole on the screen whenever they are shown.
  void watch(QWidget* window, bool remember);
  // Keeps the places of the shown windows that are remembered.
  void keepAll();

  // The system's place for this user's program settings.
  static QString defaultFile();

  // Moves a window so that it lies whole on the main window's screen.
  void fitOnScreen(QWidget* window) const;
  void centreOnMainWindow(QWidget* window) const;
  void placeBesideMainWindow(QWidget* window) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Watched {
    QWidget* window;
    bool remember;
    bool restored;
  };
  QRect screenArea() const;
  void keep(QWidget* window) const;
  void restore(QWidget* window) const;

  QWidget* main_;
  QString file_;
  std::vector<Watched> watched_;
};

#pragma once
// Where the editor's windows appear: always whole on the screen that holds the main
// window, frame and title bar included, at the places the player left them (kept per user
// in the system's place for program settings), the firmware window centred on the main
// window and the parameter panel beside it.
#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>
#include <vector>

class QWidget;

class WindowPlaces final : public QObject {
 public:
  // The frame a window is taken to get until the window system has drawn one: a title bar
  // and thin borders. Rather too large than too small, so the title bar is on the screen.
  static constexpr QMargins kEstimatedFrame{4, 32, 4, 4};

  // `mainWindow` decides the screen; the places are kept in `file` (an ini file).
  WindowPlaces(QWidget* mainWindow, QString file);

  // Watches a top-level window: `remember` windows come back where they were left; all
  // of them are kept whole on the screen whenever they are shown.
  void watch(QWidget* window, bool remember);
  // Keeps the places of the shown windows that are remembered.
  void keepAll();

  // The system's place for this user's program settings.
  static QString defaultFile();

  // Moves a window so that its frame lies whole on the main window's screen.
  void fitOnScreen(QWidget* window);
  void centreOnMainWindow(QWidget* window);
  void placeBesideMainWindow(QWidget* window);
  // The main window changed size: the windows placed beside it go beside it again (unless
  // the player moved one away and the main window leaves it free), those centred on it are
  // centred again.
  void followMainWindow();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Relation { Free, Beside, Centred };
  struct Watched {
    QWidget* window;
    bool remember;
    bool restored = false;
    Relation relation = Relation::Free;
    // Where the frame was put while its size was only estimated; placed again there
    // once the window system has drawn the real frame.
    std::optional<QPoint> placedFrame;
    // Where this class last put the frame: a window still there was not moved by the player.
    std::optional<QPoint> lastPlaced;
  };
  Watched* find(const QWidget* window);
  QRect screenArea() const;
  // The real frame once the window system has drawn it, else the frame seen on another
  // window of ours, else the estimate.
  QMargins frameMargins(const QWidget* window);
  QPoint frameTopLeft(const QWidget* window);
  QRect frameOf(const QWidget* window);
  // Puts the window's frame at `frame` (top left), moved as little as needed to lie whole
  // on the screen. Returns where the frame went.
  QPoint placeFrame(QWidget* window, QPoint frame);
  // Called once a shown window may have got its real frame.
  void settleFrame(QWidget* window);
  void keep(QWidget* window);
  void restore(QWidget* window);

  QWidget* main_;
  QString file_;
  std::vector<Watched> watched_;
  std::optional<QMargins> seenFrame_;
};

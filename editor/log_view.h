#pragma once
// A read-only line log that stays fast with millions of lines: lines are kept in a plain
// list and only the visible ones are drawn. The firmware upgrade and the EEPROM read log
// hundreds of thousands of lines, which a rich text view would lay out one by one.
#include <QAbstractScrollArea>
#include <QStringList>
#include <deque>

class LogView final : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // Beyond this many lines the oldest tenth is dropped: about 200 MB of text at most,
  // far more than a whole firmware upgrade with an EEPROM read logs.
  static constexpr int kMaxLines = 2'000'000;

  explicit LogView(QWidget* parent = nullptr);

  void appendLine(const QString& line);
  void clear();
  void scrollToEnd();
  void scrollToTop();

  int lineCount() const { return static_cast<int>(lines_.size()); }
  const QString& line(int index) const { return lines_[static_cast<std::size_t>(index)]; }
  QStringList lines() const;
  int firstVisibleLine() const;
  bool isAtEnd() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  int visibleLineCapacity() const;
  void updateScrollRange();
  void copyAll() const;

  std::deque<QString> lines_;
  int widestSeen_ = 0;
};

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
  // The log as one text, the lines joined by "\n", for accessibility tools: its length,
  // a part of it, and the line that holds an offset. None of them copies the whole log.
  qsizetype characterCount() const;
  QString textRange(qsizetype start, qsizetype end) const;
  int lineAtOffset(qsizetype offset) const;
  qsizetype lineStartOffset(int index) const { return starts_[static_cast<std::size_t>(index)] - dropped_; }
  void scrollToLine(int index);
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
  // Offset of each line in the joined text, counted from the first line ever kept;
  // dropped_ is the offset of the first line still kept.
  std::deque<qsizetype> starts_;
  qsizetype dropped_ = 0;
  int widestSeen_ = 0;
};

#pragma once
// A text field as wide as a sample text in the font and look in force, so "16383" is
// never cut to "383" and a look change resizes it.
#include <QLineEdit>

class SizedLineEdit final : public QLineEdit {
 public:
  SizedLineEdit(const QString& text, QString widest) : QLineEdit(text), widest_(std::move(widest)) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  QSize sizeHint() const override {
    // The toolkit sizes a field for 17 "x"; the same frame and margins around the sample.
    const QSize plain = QLineEdit::sizeHint();
    const QFontMetrics metrics = fontMetrics();
    const int text = std::max(metrics.horizontalAdvance(widest_), metrics.horizontalAdvance(this->text()));
    return {plain.width() - 17 * metrics.horizontalAdvance(QLatin1Char('x')) + text + 4, plain.height()};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 private:
  QString widest_;
};

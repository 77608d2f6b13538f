#pragma once
// An on/off switch drawn as a toggle with its state written on it; an indicator (a switch
// that only shows the pedal's state) is drawn as a lamp with its state beside it, so it
// does not invite a click.
#include <QAbstractButton>

class SwitchWidget final : public QAbstractButton {
  Q_OBJECT
 public:
  explicit SwitchWidget(QWidget* parent = nullptr);
  // Room for the state in bold in the look's font, at least the design size of 56 x 24.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // An indicator cannot be clicked or focused.
  void setIndicator(bool indicator);
  bool isIndicator() const { return indicator_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool indicator_ = false;
};

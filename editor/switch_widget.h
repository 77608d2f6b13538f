#pragma once
// An on/off switch drawn as a toggle with its state written on it.
#include <QAbstractButton>

class SwitchWidget final : public QAbstractButton {
  Q_OBJECT
 public:
  explicit SwitchWidget(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {56, 24}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

#pragma once
// The firmware upgrade window: choose a carried image and write it through the
// pedal's bootloader.
#include <QWidget>

class EditorApp;

class TformFirmwareUpgrade : public QWidget {
  Q_OBJECT
 public:
  explicit TformFirmwareUpgrade(EditorApp& app);

 private:
  EditorApp& app_;
};

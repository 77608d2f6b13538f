#pragma once
// What the connection shows in the main window: the device label, the serial-number menu
// item, the enabled state of the commands and of the parameter panel.
#include "link/connection.h"

class EditorApp;
class MainWindow;

class MainWindowConnectionView final : public marrowen::ConnectionView {
 public:
  MainWindowConnectionView(MainWindow& window, EditorApp& app) : window_(window), app_(app) {}

  std::string deviceLabel() override;
  void setDeviceLabel(const std::string& text) override;
  void appendToSerialMenu(const std::string& text) override;
  void setEnabled(marrowen::LinkControl control, bool enabled) override;
  void setPanelEnabled(bool enabled) override;
  void showMessage(const std::string& text) override;

 private:
  MainWindow& window_;
  EditorApp& app_;
};

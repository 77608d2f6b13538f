#pragma once
// The parameter panel, shown beside the main window when an effect is chosen.
#include <QWidget>

class EditorApp;

class TformFXsettings : public QWidget {
  Q_OBJECT
 public:
  explicit TformFXsettings(EditorApp& app);

  void SetPanelEnabled(bool enable);

 private:
  EditorApp& app_;
};

#pragma once
// Message boxes and file dialogs as an injected service, so that window tests answer
// them from a script instead of blocking on a real modal box.
#include <QString>

class QWidget;

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Modal message with an OK button.
  virtual void message(const QString& text) = 0;
  // Yes/No confirmation; true for Yes.
  virtual bool confirm(const QString& text) = 0;
  // File dialogs; an empty result means the user cancelled.
  virtual QString openFile(const QString& folder, const QString& filter) = 0;
  virtual QString saveFile(const QString& folder, const QString& filter) = 0;
};

// The real dialogs, parented to the window that is active when they open.
class QtDialogs final : public Dialogs {
 public:
  void message(const QString& text) override;
  bool confirm(const QString& text) override;
  QString openFile(const QString& folder, const QString& filter) override;
  QString saveFile(const QString& folder, const QString& filter) override;
};

#pragma once
// Message boxes and file dialogs as an injected service, so that window tests answer
// them from a script instead of blocking on a real modal box.
#include <QString>
#include <QStringList>

class QWidget;

// What a file dialog shows: its caption, the folder it starts in, the file filter, and
// further folders offered in its sidebar.
struct FileRequest {
  QString caption;
  QString folder;
  QString filter;
  QStringList sidebar;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Modal message with an OK button.
  virtual void message(const QString& text) = 0;
  // Yes/No confirmation; true for Yes. No is the default answer.
  virtual bool confirm(const QString& text) = 0;
  // File dialogs; an empty result means the user cancelled.
  virtual QString openFile(const FileRequest& request) = 0;
  virtual QString saveFile(const FileRequest& request) = 0;
};

// The real dialogs, parented to the window that is active when they open.
class QtDialogs final : public Dialogs {
 public:
  void message(const QString& text) override;
  bool confirm(const QString& text) override;
  QString openFile(const FileRequest& request) override;
  QString saveFile(const FileRequest& request) override;
};

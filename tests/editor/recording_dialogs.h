#pragma once
// Dialogs that answer from a script and remember what the user would have seen.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>

#include "editor/dialogs.h"

class RecordingDialogs : public Dialogs {
 public:
  QStringList messages;
  QStringList fileFolders;  // the folder each file dialog opened in
  QStringList lastSidebar;  // the further folders the last file dialog offered
  QString nextFile;         // the answer of the next file dialog; empty = cancel
  bool answer = true;

  void message(const QString& text) override { messages << text; }
  bool confirm(const QString& text) override {
    messages << text;
    return answer;
  }
  QString openFile(const FileRequest& request) override { return answerFile(request); }
  QString saveFile(const FileRequest& request) override { return answerFile(request); }

 private:
  QString answerFile(const FileRequest& request) {
    fileFolders << request.folder;
    lastSidebar = request.sidebar;
    return std::exchange(nextFile, QString());
  }
};

// A home of its own for one test, so the Documents folder is a fresh temporary one.

class TemporaryHome {
 public:
  TemporaryHome()
      : oldHome_(qgetenv("HOME")), oldConfig_(qgetenv("XDG_CONFIG_HOME")),
        hadConfig_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    qputenv("HOME", dir_.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME");
  }
  ~TemporaryHome() {
    qputenv("HOME", oldHome_);
    if (hadConfig_) qputenv("XDG_CONFIG_HOME", oldConfig_);
  }
  QString path() const { return dir_.path(); }
  QString documents() const { return dir_.path() + "/Documents"; }

 private:
  QTemporaryDir dir_;
  QByteArray oldHome_, oldConfig_;
  bool hadConfig_;
};

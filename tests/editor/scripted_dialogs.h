#pragma once
// Dialogs answered from a script: messages are recorded, confirmations and file dialogs
// take their answers from queues (Yes and "cancelled" when a queue is empty).
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>

#include "editor/dialogs.h"

class ScriptedDialogs final : public Dialogs {
 public:
  void message(const QString& text) override { messages << text; }
  bool confirm(const QString& text) override {
    confirmations << text;
    if (onQuestion) onQuestion();
    if (answers.empty()) return true;
    bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  QString openFile(const FileRequest& request) override { return takeFile(request); }
  QString saveFile(const FileRequest& request) override { return takeFile(request); }

  QStringList messages;
  QStringList confirmations;
  std::deque<bool> answers;
  std::function<void()> onQuestion;  // runs while a question is open
  std::deque<QString> files;
  QStringList fileDialogFolders;
  QStringList fileDialogFilters;
  QList<FileRequest> fileRequests;  // every file dialog as it was asked for

 private:
  QString takeFile(const FileRequest& request) {
    fileRequests << request;
    fileDialogFolders << request.folder;
    fileDialogFilters << request.filter;
    if (files.empty()) return {};
    QString f = files.front();
    files.pop_front();
    return f;
  }
};

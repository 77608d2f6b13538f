#pragma once
// Dialogs answered from a script: messages are recorded, confirmations and file dialogs
// take their answers from queues (Yes and "cancelled" when a queue is empty).
#include <QString>
#include <QStringList>
#include <deque>

#include "editor/dialogs.h"

class ScriptedDialogs final : public Dialogs {
 public:
  void message(const QString& text) override { messages << text; }
  bool confirm(const QString& text) override {
    confirmations << text;
    if (answers.empty()) return true;
    bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  QString openFile(const QString& folder, const QString& filter) override {
    fileDialogFolders << folder;
    fileDialogFilters << filter;
    return takeFile();
  }
  QString saveFile(const QString& folder, const QString& filter) override {
    fileDialogFolders << folder;
    fileDialogFilters << filter;
    return takeFile();
  }

  QStringList messages;
  QStringList confirmations;
  std::deque<bool> answers;
  std::deque<QString> files;
  QStringList fileDialogFolders;
  QStringList fileDialogFilters;

 private:
  QString takeFile() {
    if (files.empty()) return {};
    QString f = files.front();
    files.pop_front();
    return f;
  }
};

#pragma once
// Recorders for what the update code shows and starts.
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include "editor/dialogs.h"
#include "webupdate/program_starter.h"

class ScriptedDialogs final : public Dialogs {
 public:
  void message(const QString& text) override { messages << text; }
  bool confirm(const QString& text) override {
    questions << text;
    return answer;
  }
  QString openFile(const FileRequest&) override { return {}; }
  QString saveFile(const FileRequest&) override { return {}; }

  bool answer = true;
  QStringList messages;
  QStringList questions;
};

struct StartedProgram {
  QString program;
  QStringList arguments;
  QString workingDir;
  bool elevated = false;
  friend bool operator==(const StartedProgram&, const StartedProgram&) = default;
};

class RecordingStarter final : public ProgramStarter {
 public:
  StartResult start(const QString& p, const QStringList& a, const QString& d) override {
    started.append({p, a, d, false});
    return result;
  }
  StartResult startElevated(const QString& p, const QStringList& a, const QString& d) override {
    started.append({p, a, d, true});
    return result;
  }
  StartResult result{true, {}};
  QList<StartedProgram> started;
};

inline QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

// A program file of the test helper, a real program of this system.
inline QByteArray recordingProgramBytes() { return fileBytes(QStringLiteral(MARROWEN_RECORDING_PROGRAM)); }

// A small file carrying only a version record, as an installed program's would be.
inline QByteArray versionRecordFile(const char* version) {
  return QByteArray("\x7f" "ELF-ish padding ") + QByteArray("\x7f" "MarrowenFileVersion:") +
         version + QByteArray(1, '\0') + "trailer";
}

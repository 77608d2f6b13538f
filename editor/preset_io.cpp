#include "editor/preset_io.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "editor/dialogs.h"

namespace {

QString FromStd(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

bool EnsureFolder(Dialogs& dialogs, const QString& folder) {
  if (QDir(folder).exists() || QDir().mkpath(folder)) return true;
  dialogs.message(QString("Could not create the folder \"%1\".").arg(QDir::toNativeSeparators(folder)));
  return false;
}

}  // namespace

bool savePreset(Dialogs& dialogs, const QString& documents, const marrowen::PresetValues& values) {
  const QString folder = FromStd(marrowen::presetSaveFolder(documents.toStdString()));
  if (!EnsureFolder(dialogs, folder)) return false;
  const QString chosen = dialogs.saveFile({QStringLiteral("Save Preset File"), folder, kPresetFilter, {}});
  if (chosen.isEmpty()) return false;
  const QString name = FromStd(marrowen::presetFileName(chosen.toStdString()));

  const std::string bytes = marrowen::buildPresetFileBytes(values);
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.commit()) {
    dialogs.message("Error saving file: " + file.errorString());
    return false;
  }
  dialogs.message("File saved successfully: " + QDir::toNativeSeparators(name));
  return true;
}

QString openPresetFile(Dialogs& dialogs, const QString& documents, bool* ran) {
  if (ran) *ran = false;
  const QString folder = FromStd(marrowen::presetOpenFolder(documents.toStdString()));
  if (!EnsureFolder(dialogs, folder)) return QString();
  if (ran) *ran = true;
  // Saved presets live in another folder than the one Load starts in: the sidebar
  // offers it, so a preset just saved is one click away.
  const QString saved = FromStd(marrowen::presetSaveFolder(documents.toStdString()));
  const QString chosen = dialogs.openFile({QStringLiteral("Open Preset File"), folder, kPresetFilter, {saved}});
  if (chosen.isEmpty()) return QString();

  QFile file(chosen);
  if (!file.open(QIODevice::ReadOnly)) {
    dialogs.message("Error loading file: " + file.errorString());
    return QString();
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    dialogs.message("Error loading file: " + file.errorString());
    return QString();
  }
  const std::string text =
      marrowen::presetTextFromFileBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())));
  dialogs.message("File loaded successfully: " + QDir::toNativeSeparators(chosen));
  return FromStd(text);
}

bool loadPreset(Dialogs& dialogs, const QString& documents, marrowen::PresetValues& values,
                const std::function<void(const QString&)>& log) {
  bool ran = false;
  const QString text = openPresetFile(dialogs, documents, &ran);
  if (!ran) return false;
  if (log) log(text);
  marrowen::applyPresetText(text.toStdString(), values);
  return true;
}

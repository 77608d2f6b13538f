#pragma once
// File names of the two programs and their downloads, in the folder of the editor and
// on the server. Programs end in ".exe" on Windows only.
#include <QString>

#if defined(Q_OS_WIN)
#define MARROWEN_PROGRAM_SUFFIX ".exe"
#else
#define MARROWEN_PROGRAM_SUFFIX ""
#endif

namespace names {
inline const QString kEditor = QStringLiteral("Marrowen_Editor" MARROWEN_PROGRAM_SUFFIX);
inline const QString kEditorUpdate = QStringLiteral("Marrowen_Editor_Update" MARROWEN_PROGRAM_SUFFIX);
inline const QString kUpdater = QStringLiteral("Marrowen_Win_Updater" MARROWEN_PROGRAM_SUFFIX);
inline const QString kUpdaterUpdate =
    QStringLiteral("Marrowen_Win_Updater_Update" MARROWEN_PROGRAM_SUFFIX);
// Held by the updater while it works, so that two updaters never work at once.
inline const QString kUpdaterLock = QStringLiteral("Marrowen_Win_Updater.lock");

inline const QString kEditorVersionPath = QStringLiteral("/download/marrowen-editor-version.php");
inline const QString kEditorDownloadPath =
    QStringLiteral("/download/update/Marrowen_Editor_Update" MARROWEN_PROGRAM_SUFFIX);
inline const QString kUpdaterVersionPath =
    QStringLiteral("/download/update/Marrowen_Win_Updater_Version.php");
inline const QString kUpdaterDownloadPath =
    QStringLiteral("/download/update/Marrowen_Win_Updater" MARROWEN_PROGRAM_SUFFIX);
}  // namespace names

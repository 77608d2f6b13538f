#pragma once
// Program files in the editor's folder: their version records and their replacement.
#include <QString>

#include "core/version_text.h"

// The version record in the file, without running it; kUnreadableFileVersion when the
// file is missing, unreadable or carries no record.
marrowen::FileVersion readFileVersion(const QString& path);

// Puts `from` in the place of `to` in one step (a rename within the folder): `to` is
// either the old file or the new one, never missing or half written. Empty on success,
// else the reason.
QString replaceFile(const QString& from, const QString& to);

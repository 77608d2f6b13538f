#pragma once
// Version records of the program files in the editor's folder.
#include <QString>

#include "core/version_text.h"

// The version record in the file, without running it; kUnreadableFileVersion when the
// file is missing, unreadable, a symbolic link or carries no record.
marrowen::FileVersion readFileVersion(const QString& path);

#pragma once
// Temporaries of ours that a killed program left behind (a download stopped midway can
// leave many megabytes beside the program).
#include <QString>

// Removes from `folder` the temporaries named for `stem` (see createTemporary) that are
// regular files owned by this user and untouched for a while, so a download still running
// in another process keeps its file. Links are never followed. Returns how many went.
int removeStaleTemporaries(const QString& folder, const QString& stem);

// How long a temporary must have been left alone before it counts as stale.
inline constexpr int kStaleTemporarySeconds = 300;

#pragma once
// The one writer for the player's files (presets, settings, looks, window places): the
// file is whole or untouched. The bytes go to a temporary beside the target, every write
// and the fsync are checked, then one rename puts it in place and the folder is synced.
// On any failure the temporary is removed and an earlier file stays byte for byte as it
// was. A target that exists and is not a regular file (FIFO, device, socket, folder, also
// behind a symbolic link) is refused before anything is written; a link to a regular file
// is written through, so the link stays.
#include <QByteArray>
#include <QString>

struct WriteOutcome {
  bool written = false;
  // Why not, in plain words ("the disk is full", "it is not a regular file", ...).
  QString reason;
  // False only when the failure came after the rename (the new file is in place).
  bool earlierKept = true;
  // Whether there was a file to keep.
  bool hadEarlier = false;

  explicit operator bool() const { return written; }
};

WriteOutcome writeWholeFile(const QString& path, const QByteArray& bytes);

// What the player is told: "Could not save <what>: <reason>. Your earlier file is
// unchanged." (or "Nothing was written." when there was none).
QString saveFailureText(const QString& what, const WriteOutcome& outcome);

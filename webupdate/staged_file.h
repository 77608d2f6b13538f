#pragma once
// A new program file made beside the one it will replace, so that the replacement is one
// rename in the same folder. It is made under a fresh unique name (never a fixed one, never
// through a symbolic link), written, flushed to the disk, read back for checking and only
// then renamed over the program; the folder is flushed after the rename. Dropped without
// being installed, it is removed.
#include <QString>
#include <memory>
#include <optional>

#include "webupdate/update_signature.h"

class StagedFile {
 public:
  // Makes the file in `folder` with a name that starts with `stem`; nothing and the
  // reason in `error` when it cannot be made.
  static std::unique_ptr<StagedFile> create(const QString& folder, const QString& stem, QString& error);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  QString path() const;
  // Appends; empty on success, else the reason.
  QString write(const QByteArray& bytes);
  // Sets the program's mode on the descriptor and flushes data and mode to the disk.
  QString finish();
  // The hash of what the disk now holds, read back through the descriptor.
  std::optional<marrowen::FileHash> hashOnDisk(QString& error) const;
  // Renames the file over `name` in the same folder (a link there is replaced, never
  // followed) and flushes the folder. Empty on success, else the reason; the file is then
  // still removed when this object goes.
  QString installAs(const QString& name);

 private:
  StagedFile(int folderFd, int fd, QString folder, QString name);

  int folderFd_;
  int fd_;
  QString folder_;
  QString name_;
  bool installed_ = false;
};

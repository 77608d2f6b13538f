#pragma once
// A tiny tmpfs mounted in a temporary folder, for the faults of a real file system: full,
// read-only. Mounting needs root (or a user namespace); without it the test is skipped.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/mount.h>

class SmallDisk {
 public:
  explicit SmallDisk(const char* size = "64k") {
    const std::string options = std::string("size=") + size + ",mode=0755";
    if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", 0, options.c_str()) == 0)
      mounted_ = true;
    else
      why_ = std::strerror(errno);
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  std::string whyNot() const { return "cannot mount a tmpfs here (" + why_ + ")"; }
  QString path() const { return dir_.path(); }
  QString filePath(const QString& name) const { return dir_.filePath(name); }

  // Writes filler until the file system has no byte left.
  bool fill() const {
    QFile filler(filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly)) return false;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    // Whatever is left of the last page too.
    QFile tail(filePath(QStringLiteral("filler_tail")));
    if (tail.open(QIODevice::WriteOnly)) {
      while (tail.write("x", 1) == 1 && tail.flush()) {
      }
    }
    return true;
  }
  bool makeReadOnly() const {
    return ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  }

 private:
  QTemporaryDir dir_;
  bool mounted_ = false;
  std::string why_;
};

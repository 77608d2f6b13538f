#pragma once
// Tests replace these to make a write come up short or an fsync fail; the program never
// changes them.
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/types.h>

namespace marrowen::files {

struct IoSeam {
  ssize_t (*write)(int fd, const void* data, size_t size);
  int (*fsync)(int fd);
};

// The calls in force; reset() puts back the system's own.
IoSeam& ioSeam();
void resetIoSeam();

}  // namespace marrowen::files
#endif

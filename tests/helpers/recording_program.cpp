// Stands in for a downloaded program in the updater tests: says that it ran. It carries
// a version record like the real programs, as a newer updater would.
#include <cstdio>

#include "core/file_version_record.h"

MARROWEN_FILE_VERSION_RECORD("1.1.0.0");

int main(int argc, char**) {
  std::printf("recording program ran with %d arguments\n", argc - 1);
  return 0;
}

// The updater's file version, read by the editor from this program's file.
#include "build_version.h"
#include "core/file_version_record.h"

MARROWEN_FILE_VERSION_RECORD(MARROWEN_UPDATER_FILE_VERSION);

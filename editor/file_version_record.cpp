// The editor's file version, read from this program's file by others.
#include "build_version.h"
#include "core/file_version_record.h"

MARROWEN_FILE_VERSION_RECORD(MARROWEN_EDITOR_FILE_VERSION);

/*
 * Builds an empty top-level window named formFirmwareUpgrade, keeping the app reference.
 */
#include "editor/firmware_upgrade_window.h"

TformFirmwareUpgrade::TformFirmwareUpgrade(EditorApp& app) : QWidget(nullptr, Qt::Window), app_(app) {
  setObjectName(QStringLiteral("formFirmwareUpgrade"));
  setWindowTitle(QStringLiteral("Firmware Upgrade"));
}

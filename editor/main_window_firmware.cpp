// Upgrade Mode and the start of a firmware upgrade.
#include "editor/main_window.h"

void TformMain::menuFirmwareUpgradeModeClick() {}
void TformMain::menuStartFirmwareUpgradeClick() {}

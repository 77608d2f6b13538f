// Scan, Connect and Disconnect.
#include "editor/main_window.h"

void TformMain::menuScanClick() {}
void TformMain::ConnectOnClick() {}
void TformMain::menuDisconnectClick() {}

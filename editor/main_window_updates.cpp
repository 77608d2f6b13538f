// The web version check and Update Now.
#include "editor/main_window.h"

#include <QTimer>

void TformMain::checkmostrecentversiononwebsite() { TimerCheckWebVersion->stop(); }
void TformMain::menuUpdateNowClick() {}

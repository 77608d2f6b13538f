// Update Now: handled by the update check, which refreshes the updater and starts it.
#include "editor/editor_app.h"
#include "editor/main_window.h"
#include "editor/update_check.h"

void MainWindow::menuUpdateNowClick() { app_.updateCheck().menuUpdateNowClick(); }

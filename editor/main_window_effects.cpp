// The effect list and the algorithm upload.
#include "editor/main_window.h"

void TformMain::effetto_cliccato() {}
void TformMain::move_up_or_down(int) {}
void TformMain::btnUploadClick() {}
void TformMain::UploadCheckTimerTimer() {}

// Presets, looks and the start-up notice setting.
#include "editor/main_window.h"

void TformMain::menuLoadPresetClick() {}
void TformMain::menuSavePresetClick() {}
void TformMain::menuLookClickItem(int) {}
void TformMain::menuShowUpdateMsgClick() {}

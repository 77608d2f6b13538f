// Request, assignments, footswitch, store settings, tuning and MIDI.
#include "editor/main_window.h"

void TformMain::btnRequestClick() {}
void TformMain::btnAssignClick() {}
void TformMain::btnSetFootswitchModeClick() {}
void TformMain::btnSaveParametersClick() {}
void TformMain::btnSetTuningClick() {}
void TformMain::menuUploadTuningsDataClick() {}
void TformMain::menuMIDIchannelsClickItem(int) {}

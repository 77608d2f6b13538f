#pragma once
// Start-up measurement: with MARROWEN_REPORT_SHOWN set in the environment, a program says
// "shown" on its standard output once its main window has been painted for the first
// time. The start-up benchmark times the editor and a bare window by it.
class QWidget;

void reportWhenShown(QWidget* window);

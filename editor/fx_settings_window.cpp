/*
 * Creates the fixed-size 333 by 517 settings window; panel enabling does nothing.
 */
#include "editor/fx_settings_window.h"

TformFXsettings::TformFXsettings(EditorApp& app) : QWidget(nullptr, Qt::Window), app_(app) {
  setObjectName(QStringLiteral("formFXsettings"));
  setFixedSize(333, 517);
}

void TformFXsettings::SetPanelEnabled(bool) {}

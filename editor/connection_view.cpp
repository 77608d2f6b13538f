/*
 * Implements marrowen::ConnectionView on the main window: the link's calls reach the device label,
 * the serial-number menu item, each control's enabled state, the panel window and the message
 * dialog. Text passes both ways as Latin-1, so each byte maps to one character.
 */
#include "editor/connection_view.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "editor/dialogs.h"
#include "editor/editor_app.h"
#include "editor/panel_window.h"
#include "editor/main_window.h"

namespace {
// Device names and serial numbers are 8-bit text.
QString Text(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

// Read back as Latin-1, matching Text, so a label set through setDeviceLabel comes back byte for
// byte.
std::string MainWindowConnectionView::deviceLabel() { return window_.lblDeviceName->text().toLatin1().toStdString(); }

void MainWindowConnectionView::setDeviceLabel(const std::string& text) { window_.lblDeviceName->setText(Text(text)); }

void MainWindowConnectionView::appendToSerialMenu(const std::string& text) {
  // Appends rather than replaces, so each call adds to what the item already shows.
  window_.menuSerialNumber->setText(window_.menuSerialNumber->text() + Text(text));
}

void MainWindowConnectionView::setEnabled(marrowen::LinkControl control, bool enabled) {
  using marrowen::LinkControl;
  switch (control) {
    case LinkControl::menuScan: window_.menuScan->setEnabled(enabled); break;
    case LinkControl::menuConnect: window_.menuConnect->setEnabled(enabled); break;
    case LinkControl::menuDisconnect: window_.menuDisconnect->setEnabled(enabled); break;
    case LinkControl::menuStartFirmwareUpgrade: window_.menuStartFirmwareUpgrade->setEnabled(enabled); break;
    case LinkControl::menuFirmwareUpgradeMode: window_.menuFirmwareUpgradeMode->setEnabled(enabled); break;
    // The MIDI entry is a submenu, so its enabled state is set on the menu's action.
    case LinkControl::menuMIDI: window_.menuMIDI->menuAction()->setEnabled(enabled); break;
    case LinkControl::menuUploadTuningsData: window_.menuUploadTuningsData->setEnabled(enabled); break;
    case LinkControl::btnUpload: window_.btnUpload->setEnabled(enabled); break;
    case LinkControl::btnRequest: window_.btnRequest->setEnabled(enabled); break;
    case LinkControl::btnAssign: window_.btnAssign->setEnabled(enabled); break;
    case LinkControl::btnSaveParameters: window_.btnSaveParameters->setEnabled(enabled); break;
    case LinkControl::btnSetFootswitchMode: window_.btnSetFootswitchMode->setEnabled(enabled); break;
    case LinkControl::btnSetTuning: window_.btnSetTuning->setEnabled(enabled); break;
  }
}

// The panel lives in its own window, reached through the app rather than the main window.
void MainWindowConnectionView::setPanelEnabled(bool enabled) { app_.panelWindow()->setPanelEnabled(enabled); }

void MainWindowConnectionView::showMessage(const std::string& text) {
  app_.dialogs().message(Text(text));
}
